/*
 * Turns JSON text into a tree of JsonValue nodes and answers lookups on that tree. Parse starts a
 * reader whose Value method calls itself for members and items, while the reader's methods share
 * one index that moves forward through the text. A syntax error at any depth fails the whole
 * parse. The lookups cannot fail: a missing member or a value of another kind gives a Null value
 * or the caller's fallback.
 */
#include "platform/piper/json_value.h"

#include <cstdlib>

#include "platform/utf8.h"

// Recursive descent over the text; nesting is bounded so that a hostile file cannot exhaust
// the stack.
class JsonReader {
  public:
    // Only a reference to the text is kept, so the text must outlive the reader.
    explicit JsonReader(const std::string& text) : s_(text) {}

    // One value with nothing but blanks after it: "{} x" fails because the index stops at the x,
    // short of the end.
    bool Whole(JsonValue* out) {
        if (!Value(out, 0)) return false;
        Blanks();
        return i_ == s_.size();
    }

  private:
    // The outermost value has depth 0, so a value at depth 64 is still read and one at 65 fails
    // the parse.
    static constexpr int kDeepest = 64;

    void Blanks() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }

    // Moves past the word only when all of it matches; otherwise the index stays put, so the
    // caller can try something else at the same place.
    bool Word(const char* word) {
        const std::string w(word);
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }

    // Each digit shifts the earlier ones up by four bits: "00e9" gives 0xe9. Fewer than four
    // characters left, or one that is no hex digit, is a failure.
    bool Hex4(unsigned* out) {
        if (i_ + 4 > s_.size()) return false;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        *out = v;
        return true;
    }

    // Appends to `out`, which the callers pass in empty. Text that ends before the closing quote
    // is a failure.
    bool String(std::string* out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    *out += e;
                    break;
                case 'b':
                    *out += '\b';
                    break;
                case 'f':
                    *out += '\f';
                    break;
                case 'n':
                    *out += '\n';
                    break;
                case 'r':
                    *out += '\r';
                    break;
                case 't':
                    *out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    if (!Hex4(&code)) return false;
                    if (code >= 0xd800 && code < 0xdc00 && Word("\\u")) {
                        unsigned low = 0;
                        if (!Hex4(&low)) return false;
                        if (low >= 0xdc00 && low < 0xe000)
                            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    }
                    AppendUtf8(*out, static_cast<char32_t>(code));
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    // Expects `out` to be a fresh Null value, since null and false rely on its defaults. On
    // failure `out` may be left half filled.
    bool Value(JsonValue* out, int depth) {
        if (depth > kDeepest) return false;
        Blanks();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            out->kind_ = JsonValue::Kind::Object;
            Blanks();
            // The empty object is accepted only here, before the first member; after a comma a
            // name must follow, so a trailing comma fails.
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            while (true) {
                Blanks();
                std::string name;
                if (!String(&name)) return false;
                Blanks();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                JsonValue member;
                if (!Value(&member, depth + 1)) return false;
                // When a name occurs twice, the later value replaces the earlier one.
                out->members_[name] = std::move(member);
                Blanks();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return s_[i_++] == '}';
            }
        }
        if (c == '[') {
            ++i_;
            out->kind_ = JsonValue::Kind::Array;
            Blanks();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            while (true) {
                JsonValue item;
                if (!Value(&item, depth + 1)) return false;
                out->items_.push_back(std::move(item));
                Blanks();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return s_[i_++] == ']';
            }
        }
        if (c == '"') {
            out->kind_ = JsonValue::Kind::String;
            return String(&out->text_);
        }
        if (Word("true")) return out->kind_ = JsonValue::Kind::Boolean, out->boolean_ = true, true;
        if (Word("false")) return out->kind_ = JsonValue::Kind::Boolean, true;
        if (Word("null")) return true;
        // Whatever is left must be a number. When strtod takes no character at all, the text here
        // starts no value, which also catches a stray ']' after a comma.
        const char* start = s_.c_str() + i_;
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        if (end == start) return false;
        i_ += static_cast<size_t>(end - start);
        out->kind_ = JsonValue::Kind::Number;
        out->number_ = v;
        return true;
    }

    const std::string& s_;
    // Never passes the end of the text: each read is preceded by a check, and Word's compare would
    // throw beyond it.
    size_t i_ = 0;
};

bool JsonValue::Parse(const std::string& text, JsonValue* out) {
    // Parsed into a local value, so that a failure halfway leaves nothing of the broken tree in
    // `out`.
    JsonValue value;
    if (!JsonReader(text).Whole(&value)) {
        *out = JsonValue();
        return false;
    }
    *out = std::move(value);
    return true;
}

// The shared Null value lets lookups be chained: value["a"]["b"] gives Null when "a" is missing.
// The reference to a found member lives only as long as this object holds it.
const JsonValue& JsonValue::operator[](const std::string& name) const {
    static const JsonValue none;
    if (kind_ != Kind::Object) return none;
    auto it = members_.find(name);
    return it == members_.end() ? none : it->second;
}

std::string JsonValue::Text(const std::string& fallback) const {
    return kind_ == Kind::String ? text_ : fallback;
}

double JsonValue::Number(double fallback) const {
    return kind_ == Kind::Number ? number_ : fallback;
}
