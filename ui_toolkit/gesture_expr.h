#pragma once
// The parsed form of a shortcut text: a tree that the state machines match
// key events against and that menus print back as shortcut text. A value:
// copying copies the whole tree.
#include "ui_toolkit/key_code.h"

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace kiv::gesture {

/// An owned sub-expression that copies deeply and compares by value.
template <class T>
class box
{
public:
    box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    box(const box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    box(box&&) noexcept = default;
    box& operator=(const box& other)
    {
        if (this != &other)
            ptr_ = std::make_unique<T>(*other.ptr_);
        return *this;
    }
    box& operator=(box&&) noexcept = default;
    ~box() = default;

    const T& operator*() const noexcept { return *ptr_; }
    const T* operator->() const noexcept { return ptr_.get(); }

    friend bool operator==(const box& a, const box& b) { return *a.ptr_ == *b.ptr_; }

private:
    std::unique_ptr<T> ptr_;
};

/// One node of a shortcut expression, of nine kinds (in this order): a key,
/// a string (a path to another menu item), any key, a chord, a negation, a
/// sequence, an alternative, a repetition and a hidden part.
struct expr
{
    struct any_key_code
    {
        friend bool operator==(const any_key_code&, const any_key_code&) = default;
    };
    /// 'K+E': the key K held down before everything of E.
    struct compound
    {
        key_code key;
        box<expr> rest;
        friend bool operator==(const compound&, const compound&) = default;
    };
    /// Matches where its inner part does not; no text produces it.
    struct negated
    {
        box<expr> inner;
        friend bool operator==(const negated&, const negated&) = default;
    };
    /// 'AB': A, then B.
    struct sequential
    {
        box<expr> first;
        box<expr> second;
        friend bool operator==(const sequential&, const sequential&) = default;
    };
    /// 'A|B'.
    struct alternative
    {
        box<expr> first;
        box<expr> second;
        friend bool operator==(const alternative&, const alternative&) = default;
    };
    /// 'E...': E, repeatable.
    struct repeated
    {
        box<expr> inner;
        friend bool operator==(const repeated&, const repeated&) = default;
    };
    /// '{E}': matched like E, left out of shortcut texts.
    struct hidden
    {
        box<expr> inner;
        friend bool operator==(const hidden&, const hidden&) = default;
    };

    using variant_t = std::variant<key_code, std::string, any_key_code, compound, negated, sequential, alternative,
                                   repeated, hidden>;

    variant_t value;

    friend bool operator==(const expr&, const expr&) = default;
};

/// The tree written out with the kind names and the keys by their table
/// names, as "compound(<cmd>, repeated(z))"; for diagnostics and tests.
std::string to_debug_string(const expr& e);

} // namespace kiv::gesture
