#pragma once
// The error of a stage resource that cannot be read: missing, truncated or
// malformed. Its message names the file and what is wrong with it.
#include <stdexcept>
#include <string>

namespace kiv {

class resource_error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace kiv
