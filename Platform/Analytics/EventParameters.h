#pragma once
// Typed, ordered event parameters, as the analytics and attribution services take them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gorvane::analytics {

// The kinds a parameter can hold; the names are the ones the event files use.
enum class ParameterType { String = 0, Int = 1, Long = 2, Float = 3, Double = 4, Bool = 5 };

// "string", "int", "long", "float", "double" or "bool".
std::string_view ParameterTypeName(ParameterType type);

// A text parameter may be set without a value (nullopt). The alternatives are in the order of
// ParameterType.
using ParameterValue =
    std::variant<std::optional<std::string>, std::int32_t, std::int64_t, float, double, bool>;

struct EventParameter {
    std::string name;
    ParameterValue value;
    // A secret text (a receipt, a token): handed to the service, never written to a local file.
    bool secret = false;

    ParameterType Type() const { return static_cast<ParameterType>(value.index()); }
    friend bool operator==(const EventParameter&, const EventParameter&) = default;
};

// Parameters in the order they were first set. Setting a name again replaces its value (and
// kind) in place.
class EventParameters {
public:
    using const_iterator = std::vector<EventParameter>::const_iterator;

    // nullopt sets the parameter without a value.
    EventParameters& SetString(std::string name, std::optional<std::string_view> value);
    EventParameters& SetInt(std::string name, std::int32_t value);
    EventParameters& SetLong(std::string name, std::int64_t value);
    EventParameters& SetFloat(std::string name, float value);
    EventParameters& SetDouble(std::string name, double value);
    EventParameters& SetBool(std::string name, bool value);
    // A text that must never reach a local file (see EventParameter::secret).
    EventParameters& SetSecret(std::string name, std::optional<std::string_view> value);

    bool Remove(std::string_view name);
    void Clear() { _parameters.clear(); }

    const EventParameter* Find(std::string_view name) const;
    // The value when the parameter exists and holds a T; null otherwise.
    template <class T>
    const T* GetIf(std::string_view name) const {
        const EventParameter* parameter = Find(name);
        return parameter ? std::get_if<T>(&parameter->value) : nullptr;
    }

    std::size_t size() const { return _parameters.size(); }
    bool empty() const { return _parameters.empty(); }
    const_iterator begin() const { return _parameters.begin(); }
    const_iterator end() const { return _parameters.end(); }

    friend bool operator==(const EventParameters&, const EventParameters&) = default;

private:
    EventParameters& Set(std::string name, ParameterValue value, bool secret);

    std::vector<EventParameter> _parameters;
};

}  // namespace gorvane::analytics
