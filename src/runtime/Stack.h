// A growable sequence: an Array whose used part grows at its end. The string stack is the
// engine's text builder: pieces are pushed one by one and joined once.
#pragma once

#include <algorithm>

#include "runtime/Array.h"
#include "runtime/String.h"

namespace rt {

template <typename T>
class Stack {
public:
    Stack() = default;
    // Copies the items in order through Push.
    explicit Stack(const Array<T>& items) { Push(items, 0, items.Length()); }

    void Push(const T& value) {
        // Capacity grows to twice the length plus 10: 10, then 30, then 70, so the first push
        // allocates.
        if (length_ == data_.Length()) Grow(length_ * 2 + 10);
        data_[length_++] = value;
    }
    void Push(const Array<T>& items, int offset, int count) {
        for (int i = 0; i < count; ++i) Push(items[offset + i]);
    }
    const T& Get(int index) const { return data_[index]; }
    int Length() const { return length_; }
    void SetLength(int length) {
        // Dropped slots are reset to T(), so they no longer hold their old values.
        for (int i = length; i < length_; ++i) data_[i] = T();
        // Growing takes the larger of that doubling and the requested length.
        if (length > data_.Length()) Grow(std::max(length_ * 2 + 10, length));
        length_ = length;
    }
    void Clear() { SetLength(0); }
    int Capacity() const { return data_.Length(); }
    // Copies only the used part, so later pushes do not show in the array.
    Array<T> ToArray() const {
        Array<T> items(length_);
        for (int i = 0; i < length_; ++i) items[i] = data_[i];
        return items;
    }
    bool Contains(const T& value) const {
        for (int i = 0; i < length_; ++i)
            if (data_[i] == value) return true;
        return false;
    }

private:
    void Grow(int capacity) {
        Array<T> grown(capacity);
        for (int i = 0; i < length_; ++i) grown[i] = data_[i];
        data_ = grown;
    }

    Array<T> data_;
    int length_ = 0;
};

class StringStack : public Stack<String> {
public:
    using Stack<String>::Stack;
    // The default empty separator joins the pieces end to end in one allocation.
    String Join(const String& separator = String()) const { return separator.Join(ToArray()); }
};

}  // namespace rt
