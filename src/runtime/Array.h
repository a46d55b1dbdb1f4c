// Fixed-length arrays with reference semantics: copying an Array shares its elements.
// Elements start as the type's default value; there is no range check, as in every table of the
// game the indexes are bounded by construction.
#pragma once

#include <memory>

namespace rt {

template <typename T>
class Array {
public:
    Array() : block_(Empty()) {}
    explicit Array(int length) : block_(length > 0 ? Make(length) : Empty()) {}

    int Length() const noexcept { return block_->length; }
    T& operator[](int index) noexcept { return block_->items[index]; }
    const T& operator[](int index) const noexcept { return block_->items[index]; }
    T* begin() noexcept { return block_->items.get(); }
    T* end() noexcept { return block_->items.get() + block_->length; }
    const T* begin() const noexcept { return block_->items.get(); }
    const T* end() const noexcept { return block_->items.get() + block_->length; }
    bool SharesWith(const Array& other) const noexcept { return block_ == other.block_; }

private:
    struct Block {
        int length = 0;
        std::unique_ptr<T[]> items;
    };
    static std::shared_ptr<Block> Make(int length) {
        auto block = std::make_shared<Block>();
        block->length = length;
        block->items = std::make_unique<T[]>(static_cast<size_t>(length));
        return block;
    }
    static const std::shared_ptr<Block>& Empty() {
        static const auto empty = std::make_shared<Block>();
        return empty;
    }
    std::shared_ptr<Block> block_;
};

}  // namespace rt
