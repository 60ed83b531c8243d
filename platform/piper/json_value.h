#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

/// A value read from JSON text: enough to read a voice's configuration file.
class JsonValue {
  public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    /// Parses `text` whole; a Null value and false when it is no JSON.
    static bool Parse(const std::string& text, JsonValue* out);

    Kind kind() const { return kind_; }
    /// The member `name` of an object; a Null value for anything else.
    const JsonValue& operator[](const std::string& name) const;
    /// A string's text, else `fallback`.
    std::string Text(const std::string& fallback = std::string()) const;
    /// A number's value, else `fallback`.
    double Number(double fallback = 0) const;

  private:
    friend class JsonReader;
    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue> members_;
};
