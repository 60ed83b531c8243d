#pragma once

#include <string>

#include <expat.h>

/// The code point of each byte of a single-byte encoding the system's converter knows
/// ("windows-1252", "ISO-8859-15", "KOI8-R" ...), -1 for a byte it leaves unused. False for
/// a name it does not know or an encoding with characters longer than one byte.
bool SingleByteTable(const std::string& name, int (&table)[256]);

/// Lets the parser read every single-byte encoding SingleByteTable knows, besides the UTF-8,
/// UTF-16, ISO-8859-1 and US-ASCII it reads itself.
void AcceptSingleByteEncodings(XML_Parser parser);
