#pragma once
// A zlib stream (RFC 1950) of stored deflate blocks: the bytes as they are, in blocks of at
// most 65535, with the stream's head and its Adler-32 check. What a build without zlib writes
// (the web page), and what every inflate reads as it reads a compressed stream.
#include <cstddef>
#include <cstdint>
#include <string>

namespace brazzel {

class StoredZlib {
   public:
    // The stream's head: deflate with a window of 32 KiB, no dictionary.
    static void begin(std::string& out);
    // `data` as blocks that are not the last.
    void add(const uint8_t* data, size_t size, std::string& out);
    // The last block, empty, and the check of everything added.
    void finish(std::string& out);

   private:
    uint32_t a_ = 1, b_ = 0;  // Adler-32's two sums
};

}  // namespace brazzel
