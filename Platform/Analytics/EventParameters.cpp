/*
 * Stores named, typed values in a vector and looks them up by linear search. The typed setters
 * wrap their argument in a variant and pass it to Set, which overwrites an entry of that name or
 * appends a new one. They return the object itself, so calls can be chained. The variant index
 * doubles as the ParameterType, so both lists must stay in step.
 */
#include "Platform/Analytics/EventParameters.h"

#include <algorithm>
#include <utility>

namespace gorvane::analytics {
namespace {

// Copies the viewed text, so the stored parameter does not depend on the caller's buffer. A
// missing value stays nullopt, distinct from an empty text.
std::optional<std::string> Text(std::optional<std::string_view> value) {
    if (!value)
        return std::nullopt;
    return std::string(*value);
}

}  // namespace

std::string_view ParameterTypeName(ParameterType type) {
    switch (type) {
        case ParameterType::String:
            return "string";
        case ParameterType::Int:
            return "int";
        case ParameterType::Long:
            return "long";
        case ParameterType::Float:
            return "float";
        case ParameterType::Double:
            return "double";
        case ParameterType::Bool:
            return "bool";
    }
    return "string";
}

EventParameters& EventParameters::SetString(std::string name,
                                            std::optional<std::string_view> value) {
    return Set(std::move(name), ParameterValue(std::in_place_index<0>, Text(value)), false);
}

EventParameters& EventParameters::SetInt(std::string name, std::int32_t value) {
    return Set(std::move(name), ParameterValue(std::in_place_index<1>, value), false);
}

EventParameters& EventParameters::SetLong(std::string name, std::int64_t value) {
    return Set(std::move(name), ParameterValue(std::in_place_index<2>, value), false);
}

EventParameters& EventParameters::SetFloat(std::string name, float value) {
    return Set(std::move(name), ParameterValue(std::in_place_index<3>, value), false);
}

EventParameters& EventParameters::SetDouble(std::string name, double value) {
    return Set(std::move(name), ParameterValue(std::in_place_index<4>, value), false);
}

EventParameters& EventParameters::SetBool(std::string name, bool value) {
    return Set(std::move(name), ParameterValue(std::in_place_index<5>, value), false);
}

EventParameters& EventParameters::SetSecret(std::string name,
                                            std::optional<std::string_view> value) {
    return Set(std::move(name), ParameterValue(std::in_place_index<0>, Text(value)), true);
}

// Returns false when no entry has the name. Later entries move up, so a removed name that is set
// again goes to the end.
bool EventParameters::Remove(std::string_view name) {
    auto found = std::find_if(_parameters.begin(), _parameters.end(),
                              [&](const EventParameter& p) { return p.name == name; });
    if (found == _parameters.end())
        return false;
    _parameters.erase(found);
    return true;
}

// The pointer refers into the vector: adding or removing parameters can invalidate it.
const EventParameter* EventParameters::Find(std::string_view name) const {
    for (const EventParameter& parameter : _parameters) {
        if (parameter.name == name)
            return &parameter;
    }
    return nullptr;
}

EventParameters& EventParameters::Set(std::string name, ParameterValue value, bool secret) {
    for (EventParameter& parameter : _parameters) {
        if (parameter.name == name) {
            parameter.value = std::move(value);
            // The flag follows the latest call: SetString on a name earlier set through SetSecret
            // clears it.
            parameter.secret = secret;
            return *this;
        }
    }
    _parameters.push_back({std::move(name), std::move(value), secret});
    return *this;
}

}  // namespace gorvane::analytics
