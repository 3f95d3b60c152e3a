// SPDX-License-Identifier: Apache-2.0
// The one error form of the platform and host layers: a result that holds
// either its value or an error a person can read.
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace vta {

// How far a failure reaches: the database or the machine, which stops
// whatever reads them, or the data of one row, which leaves out only what
// that row belongs to.
enum class Reach { system, row };

struct Error {
    std::string message;  // UTF-8, whole Spanish sentences, the subject named in them
    std::string subject;  // the file or server the failure concerns (UTF-8); empty when none
    Reach reach = Reach::system;
};

// A system's own words (strerror, SQLite, libpq) after a Spanish lead sentence
// that names the subject: "No se pudo escribir la página X: <detail>".
Error error_with_detail(std::string lead, std::string subject, std::string_view detail);
// The same with the reason errnum gives: in Spanish for the common ones (a full
// disk, a read-only file system, no permission), else strerror. A refused
// access is named as the reading or the writing that was tried.
enum class Attempt { read, write };
Error system_error(std::string lead, std::string subject, int errnum, Attempt attempt = Attempt::write);

template <class T>
struct is_unique_ptr : std::false_type {};
template <class T, class D>
struct is_unique_ptr<std::unique_ptr<T, D>> : std::true_type {};

// A result that holds an owning pointer is used through -> like the pointer.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    explicit operator bool() const { return v_.index() == 0; }
    T& value() & {
        assert(*this);
        return std::get<0>(v_);
    }
    const T& value() const& {
        assert(*this);
        return std::get<0>(v_);
    }
    T&& value() && {
        assert(*this);
        return std::get<0>(std::move(v_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    auto operator->() {
        if constexpr (is_unique_ptr<T>::value)
            return value().get();
        else
            return &value();
    }
    auto operator->() const {
        if constexpr (is_unique_ptr<T>::value)
            return value().get();
        else
            return &value();
    }
    const Error& error() const {
        assert(!*this);
        return std::get<1>(v_);
    }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    explicit operator bool() const { return !error_; }
    const Error& error() const {
        assert(error_);
        return *error_;
    }

private:
    std::optional<Error> error_;
};

}  // namespace vta
