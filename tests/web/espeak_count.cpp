// espeak_count TEXT: the number of samples espeak-ng makes for the text in
// the voice en-us, called directly in a process of its own (the tests'
// oracle for local speech, whose library state is process-wide).
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstring>

namespace {
long g_total = 0;
int Count(short* wav, int count, espeak_EVENT*) {
    if (wav) g_total += count;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, espeakINITIALIZE_DONT_EXIT) <= 0) return 2;
    espeak_SetSynthCallback(&Count);
    espeak_SetVoiceByName("en-us");
    espeak_Synth(argv[1], std::strlen(argv[1]) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    std::printf("%ld\n", g_total);
    return 0;
}
