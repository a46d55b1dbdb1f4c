// Text values: immutable sequences of 16-bit code units sharing one reference-counted
// representation. Unchanged results share their input; every empty result is the one empty value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/Array.h"

namespace rt {

class String {
public:
    String() noexcept;
    String(const char16_t* units, int count);
    // One code unit per byte; bytes are taken as signed, as the engine only passes ASCII.
    String(const char* text);
    String(const std::string& text) : String(text.c_str()) {}
    // Decimal text of value, as "%i" writes it.
    explicit String(int value);
    String(const String& other) noexcept;
    String(String&& other) noexcept;
    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;
    ~String();

    static String FromChar(int unit);
    // Decodes UTF-8 (at most 3 bytes per unit); undecodable input is taken byte by byte.
    static String FromUtf8(std::string_view bytes);
    // The text of a file's bytes: UTF-16 marks in either order, UTF-8 with or without a mark,
    // and 8-bit text when the UTF-8 decoding fails.
    static String FromFileBytes(std::string_view bytes);
    // The whole text of an open file, decoded as FromFileBytes does.
    static String Load(std::FILE* file);

    int Length() const noexcept;
    int operator[](int index) const noexcept;
    const char16_t* Data() const noexcept;

    String operator+(const String& other) const;
    String& operator+=(const String& other);
    bool operator==(const String& other) const noexcept;

    String Slice(int from) const;
    String Slice(int from, int to) const;
    int Find(const String& sub, int start = 0) const;
    int FindLast(const String& sub) const;
    bool StartsWith(const String& sub) const;
    bool EndsWith(const String& sub) const;
    bool Contains(const String& sub) const { return Find(sub) >= 0; }
    Array<String> Split(const String& separator) const;
    String Join(const Array<String>& pieces) const;
    String Replace(const String& find, const String& with) const;
    String Trim() const;
    String ToUpper() const;
    String ToLower() const;
    int ToInt() const;
    // A private copy that shares nothing with this text (for handing text to another thread).
    String Strdup() const;

    std::string ToUtf8() const;
    // The low byte of each unit (host names and other 8-bit system calls).
    std::string ToAscii() const;

    // Reference count of the shared representation (for tests of the sharing rules).
    int RefCount() const noexcept;
    bool SharesWith(const String& other) const noexcept { return rep_ == other.rep_; }

private:
    struct Rep;
    static Rep nullRep;
    explicit String(Rep* rep) noexcept : rep_(rep) {}
    static Rep* Allocate(int length);
    template <typename Map>
    String MapUnits(Map map) const;
    void Retain() const noexcept;
    void Release() noexcept;

    Rep* rep_;
};

String operator+(const char* left, const String& right);

// Whether bytes are UTF-8 throughout: shortest forms of Unicode scalar values only.
bool IsValidUtf8(std::string_view bytes);

}  // namespace rt
