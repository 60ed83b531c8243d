/*
 * Reads decimal integers from text in two ways: ParseLeadingInt takes the digits it finds and
 * clamps them to int, while ParseWholeInt refuses a text with anything else in it and then leaves
 * `value` untouched.
 */
#include "settings/number_text.h"

#include <climits>

int ParseLeadingInt(const wxString& text) {
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                     text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at each digit keeps the next multiplication inside long long; the cap is one
        // above INT_MAX so that "-2147483648" still reaches INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

bool ParseWholeInt(const wxString& text, long& value) {
    const size_t n = text.length();
    size_t i = 0;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n) return false;
    long long v = 0;
    for (; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        const int digit = text[i] - '0';
        // Tested before multiplying, because v * 10 + digit could already overflow.
        if (v > (LONG_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = static_cast<long>(negative ? -v : v);
    return true;
}
