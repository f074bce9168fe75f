/*
 * Wraps bytes in a zlib stream without compressing them, appending to the caller's string. The
 * order is begin(), any number of add() calls, then finish(); the running sums carry over from one
 * add() to the next and are never reset, so an object serves one stream.
 */
#include "platform/record/storedzlib.h"

#include <algorithm>

namespace brazzel {

namespace {

constexpr size_t kLargestBlock = 65535;
constexpr uint32_t kAdlerBase = 65521;
// The most bytes whose sums cannot overflow 32 bits before they are reduced.
constexpr size_t kAdlerRun = 5552;

// The length goes low byte first, followed by its complement: 3 gives 03 00 FC FF. It must not
// exceed kLargestBlock.
void appendBlockHead(std::string& out, bool last, size_t length) {
    out += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored), then byte-aligned
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
}

}  // namespace

void StoredZlib::begin(std::string& out) {
    out += '\x78';
    out += '\x01';
}

void StoredZlib::add(const uint8_t* data, size_t size, std::string& out) {
    for (size_t at = 0; at < size; at += kAdlerRun) {
        const size_t end = std::min(size, at + kAdlerRun);
        for (size_t i = at; i < end; ++i) {
            a_ += data[i];
            b_ += a_;
        }
        a_ %= kAdlerBase;
        b_ %= kAdlerBase;
    }
    for (size_t at = 0; at < size; at += kLargestBlock) {
        const size_t length = std::min(kLargestBlock, size - at);
        appendBlockHead(out, false, length);
        out.append(reinterpret_cast<const char*>(data + at), length);
    }
}

void StoredZlib::finish(std::string& out) {
    appendBlockHead(out, true, 0);
    // Sent high byte first, unlike the block lengths. For the single byte 'a' both sums are 98,
    // giving 00 62 00 62.
    const uint32_t check = b_ << 16 | a_;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(check >> shift & 0xFF);
}

}  // namespace brazzel
