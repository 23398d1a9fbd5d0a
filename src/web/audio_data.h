// Decoded sound: 16-bit PCM samples, interleaved, with their rate and
// channel count, and the decoders that make it from a file's bytes.
//
// DecodeWav reads a RIFF/WAVE file of PCM (8, 16, 24 or 32 bits) or 32-bit
// float samples, chunk by chunk, each length checked against the bytes that
// remain; DecodeMp3 decodes MPEG audio with libmpg123 from memory. Both
// answer false with a reason for input they cannot read, never reading past
// the bytes given. LoadAudioFile reads a file through the file seam
// (at most kMaxAudioFile bytes) and picks the decoder by its first bytes.
//
// Threads: no shared state (libmpg123 is initialised once, thread-safely).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qarn::web {

inline constexpr size_t kMaxAudioFile = 64u << 20;

struct PcmAudio {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // frames * channels
    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

bool DecodeWav(const uint8_t* data, size_t size, PcmAudio* out, std::string* error);
bool DecodeMp3(const uint8_t* data, size_t size, PcmAudio* out, std::string* error);
bool DecodeAudio(const uint8_t* data, size_t size, PcmAudio* out, std::string* error);
bool LoadAudioFile(const std::string& path, PcmAudio* out, std::string* error);

// A 16-bit PCM WAVE file's bytes (for the speech cache and tests).
std::string EncodeWav(const PcmAudio& audio);

}  // namespace qarn::web
