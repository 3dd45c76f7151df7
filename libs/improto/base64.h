// Base64 (RFC 4648 alphabet) as the core uses it.
#pragma once

int base64_encode(const unsigned char* inbuf, int insize, unsigned char* outbuf, int outsize,
                  int linesize);
int base64_decode(const unsigned char* inbuf, int insize, unsigned char* outbuf, int outsize);
