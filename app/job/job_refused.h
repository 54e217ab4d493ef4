// A refused job (its values, its size, its input): the message is the text its error box showed.
#pragma once

#include <stdexcept>
#include <string>

namespace lenvra {

struct JobRefused : std::runtime_error {
    explicit JobRefused(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace lenvra
