#include "render/drvGraphics.h"

#include <GLFW/glfw3.h>

namespace graphics {

drvGraphics::drvGraphics(int width, int height) : width_(width), height_(height) {}

int drvGraphics::BeginRender() {
    glfwGetFramebufferSize(glfwGetCurrentContext(), &width_, &height_);
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return 1;
}

void drvGraphics::EndRender() {}

}  // namespace graphics
