#pragma once
// Failures of the content layer. Each message names the key (and file) concerned.
#include <stdexcept>
#include <string>

namespace gorvane::content {

class ContentException : public std::runtime_error {
public:
    explicit ContentException(const std::string& message) : std::runtime_error(message) {}
};

// A key (or reference) that the catalogue does not list for the type asked for.
class InvalidKeyException : public ContentException {
public:
    explicit InvalidKeyException(const std::string& message) : ContentException(message) {}
};

// The catalogue could not be read or is not a catalogue.
class ContentCatalogException : public ContentException {
public:
    explicit ContentCatalogException(const std::string& message) : ContentException(message) {}
};

}  // namespace gorvane::content
