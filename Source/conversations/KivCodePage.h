// The single-byte Windows code pages that RTF peers write text in: 1251
// (Cyrillic, the service's own) and 1252 (Western, the Mac client's default).
#pragma once

// The code page a font charset number stands for, or 0 for "the document's".
int kivCodePageForCharset(int charset);

bool kivIsSupportedCodePage(int codePage);

// The character a byte stands for in codePage (1251, else 1252); 0 when the
// byte is unassigned there.
char16_t kivDecodeByte(int codePage, unsigned char byte);

// The CP1251 byte for ch, or -1 when CP1251 has no such character.
int kivEncodeCp1251(char16_t ch);
