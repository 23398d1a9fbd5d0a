/*
 * Turns the bytes of a sound file into interleaved 16-bit samples, and such samples back into a
 * WAVE file. LoadAudioFile reads the whole file into memory and DecodeAudio chooses by the first
 * four bytes: RIFF goes to the chunk walk in DecodeWav, anything else to libmpg123. Both decoders
 * clear the result on entry and leave it empty when they answer false. A file that cannot be
 * opened or read fails before that point, so the caller's old result is then untouched.
 */
#include "web/audio_data.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>

#include "foundation/file_io.h"

namespace qarn::web {
namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The cast on
// the top byte keeps a value of 0x80 or more from being shifted into the sign bit of an int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Lowest byte first: 36 is written as 24 00 00 00 in hex.
void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutLe16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// The first outcome is kept for the process: a failed start is not tried again, and later calls
// get the same false.
bool InitMpg123() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
    return ok;
}

}  // namespace

bool DecodeWav(const uint8_t* data, size_t size, PcmAudio* out, std::string* error) {
    *out = PcmAudio();
    // The size is tested first because the compares touch bytes 0 to 11. The RIFF length at offset
    // 4 is not consulted; the real size governs the walk.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        *error = "not a WAVE file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t pos = 12;
    // Room for a whole 8-byte chunk header is required here, so the subtraction for `remaining`
    // cannot wrap below zero.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const uint32_t length = Le32(chunk + 4);
        const size_t remaining = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at body byte 16, so a shorter format chunk, or one running
            // past the input, ends the walk.
            if (length < 16 || length > remaining) break;
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            if (format == 0xFFFE && length >= 40) format = Le16(chunk + 32);  // extensible: the sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format chunk has to come before the data; otherwise channels is still 0 and the
            // walk ends in the general error.
            if (!channels) break;
            // A length past the end (streams written before their length) reads what is there.
            const size_t bytes = length > remaining ? remaining : length;
            const uint8_t* p = chunk + 8;
            const int width = bits / 8;
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && bits == 32;
            // Past this test width is 1 to 4 and channels 1 to 8, which the divisions below depend
            // on.
            if ((!pcm && !flt) || channels > 8 || rate == 0 || rate > 384000) {
                *error = "unsupported WAVE sample format";
                return false;
            }
            // Counts single samples, not frames. Ten bytes of 16-bit stereo give 5 samples; the
            // loop takes two frames and drops the odd fifth sample.
            const size_t count = bytes / static_cast<size_t>(width);
            out->samples.reserve(count - count % static_cast<size_t>(channels));
            for (size_t i = 0; i + static_cast<size_t>(channels) <= count; i += static_cast<size_t>(channels)) {
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* s = p + (i + static_cast<size_t>(c)) * static_cast<size_t>(width);
                    int16_t v = 0;
                    if (flt) {
                        float f;
                        uint32_t u = Le32(s);
                        std::memcpy(&f, &u, 4);
                        // Only a NaN differs from itself. It becomes silence, since converting it
                        // to an integer is undefined.
                        if (!(f == f)) f = 0;
                        // Clamping first keeps the product within -32767 to 32767, so the cast
                        // cannot overflow; 0.5 becomes 16383.
                        f = f > 1.f ? 1.f : (f < -1.f ? -1.f : f);
                        v = static_cast<int16_t>(f * 32767.f);
                    } else if (bits == 8) {
                        // 8-bit WAVE samples are unsigned with silence at 128: 128 gives 0, 255
                        // gives 32512 and 0 gives -32768.
                        v = static_cast<int16_t>((s[0] - 128) << 8);
                    } else {
                        // Samples are little-endian, so the high bytes come last: the 24-bit bytes
                        // 56 34 12 (hex) give 0x1234.
                        v = static_cast<int16_t>(Le16(s + width - 2));  // the top 16 bits
                    }
                    out->samples.push_back(v);
                }
            }
            out->rate = static_cast<int>(rate);
            out->channels = channels;
            // The first data chunk completes the result; chunks after it are not read.
            return true;
        }
        // Chunk bodies are padded to an even length, so a length of 5 moves on by 8 + 5 + 1 = 14.
        // Testing the step against what is left keeps pos from passing size.
        const size_t step = 8 + static_cast<size_t>(length) + (length & 1);
        if (step > size - pos) break;
        pos += step;
    }
    *error = "the WAVE file has no readable format and data";
    return false;
}

bool DecodeMp3(const uint8_t* data, size_t size, PcmAudio* out, std::string* error) {
    *out = PcmAudio();
    if (!InitMpg123()) {
        *error = "the MP3 decoder cannot start";
        return false;
    }
    int err = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &err);
    if (!handle) {
        *error = "the MP3 decoder cannot start";
        return false;
    }
    mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET, 0);
    // Clears libmpg123's accepted formats so that only those added next remain. All are 16-bit,
    // which the two-bytes-per-sample loop below relies on.
    mpg123_format_none(handle);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // The whole input is fed in one go, so a later MPG123_NEED_MORE means the end of the data, not
    // a wait for more.
    bool ok = mpg123_open_feed(handle) == MPG123_OK && mpg123_feed(handle, data, size) == MPG123_OK;
    std::vector<unsigned char> buffer(16384);
    while (ok) {
        size_t done = 0;
        const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(handle, &rate, &channels, &encoding);
            // One result can carry only one rate and channel count. What was decoded before the
            // change is kept and still counts as success.
            if (out->rate && (out->rate != rate || out->channels != channels)) break;  // a change of format ends it
            out->rate = static_cast<int>(rate);
            out->channels = channels;
        }
        // Samples are taken before the result is judged, because the call that reports the end may
        // also have delivered some.
        const size_t samples = done / 2;
        for (size_t i = 0; i < samples; ++i)
            out->samples.push_back(static_cast<int16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8)));
        if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) ok = false;
    }
    mpg123_delete(handle);
    // Input without any MPEG frame arrives here with ok still true, so the missing rate or samples
    // must be tested too.
    if (!ok || !out->rate || out->samples.empty()) {
        *error = "the MP3 data cannot be decoded";
        *out = PcmAudio();
        return false;
    }
    // Cuts an incomplete last frame: 4609 stereo samples become 4608.
    out->samples.resize(out->samples.size() - out->samples.size() % static_cast<size_t>(out->channels));
    return true;
}

bool DecodeAudio(const uint8_t* data, size_t size, PcmAudio* out, std::string* error) {
    if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return DecodeWav(data, size, out, error);
    return DecodeMp3(data, size, out, error);
}

bool LoadAudioFile(const std::string& path, PcmAudio* out, std::string* error) {
    const int fd = Fio().Open(path, kFioRead | kFioRegularOnly);
    if (fd < 0) {
        *error = "the sound file cannot be opened";
        return false;
    }
    FileStatInfo info;
    std::vector<uint8_t> bytes;
    // The size is judged before the buffer is allocated. The sign test must precede the cast,
    // which would turn a negative size into a huge one.
    bool ok = Fio().Stat(fd, &info) == 0 && info.size >= 0 && static_cast<uint64_t>(info.size) <= kMaxAudioFile;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.size));
        ok = bytes.empty() || PReadFull(fd, bytes.data(), bytes.size(), 0) == 0;
    }
    Fio().Close(fd);
    if (!ok) {
        *error = "the sound file cannot be read";
        return false;
    }
    return DecodeAudio(bytes.data(), bytes.size(), out, error);
}

std::string EncodeWav(const PcmAudio& audio) {
    std::string out = "RIFF";
    const uint32_t dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
    // The RIFF length leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. One stereo frame adds 4, giving 40 in a file of 48 bytes.
    PutLe32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutLe32(out, 16);
    PutLe16(out, 1);
    PutLe16(out, static_cast<uint16_t>(audio.channels));
    PutLe32(out, static_cast<uint32_t>(audio.rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutLe32(out, static_cast<uint32_t>(audio.rate * audio.channels * 2));
    PutLe16(out, static_cast<uint16_t>(audio.channels * 2));
    PutLe16(out, 16);
    out += "data";
    PutLe32(out, dataBytes);
    for (int16_t s : audio.samples) PutLe16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace qarn::web
