#pragma once
// Exceptions of the object model and the engine that carry a user-facing message.
#include <exception>
#include <string>

namespace Application {

/// An error of the persistent model, for example a clip of an unknown type in a song.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace Application

namespace Audio {

/// An error of the engine, for example a processor state that cannot be loaded.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace Audio
