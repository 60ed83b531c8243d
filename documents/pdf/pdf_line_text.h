#pragma once

#include <cstddef>
#include <string>

// What the words of one line of a PDF page say about how it is read (UTF-8 throughout).

/// Without white space at either end.
std::string Trimmed(const std::string& s);
/// A line of the page's top or bottom band as it comes back on other pages: case, white space
/// and the digits of numbers do not count.
std::string MarginKey(const std::string& text);
/// A bare page number: "7", "- 7 -", "[7]", "Page 7", "7 of 12", "7/12", "vii".
bool IsPageNumber(const std::string& text);
/// The length of a hyphen ending `line` after a letter: "-", U+00AD or U+2010; 0 when none.
size_t TrailingHyphen(const std::string& line);
bool StartsLowercase(const std::string& s);
/// A list item's marker: a bullet, or a number or letter with "." or ")", then a space.
bool StartsListItem(const std::string& s);
/// Ends in something other than a letter, digit or comma: nothing runs on from it.
bool EndsClosed(const std::string& s);
/// Appends a line to a paragraph: after a space, or made whole with a word hyphenated at the
/// end of the paragraph so far.
void AppendLine(std::string& paragraph, const std::string& line);
