// Unscrambling any configuration value, and scrambling any text back to itself.

#include "FuzzInput.h"
#include "uScramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const quint16 key = size >= 2 ? static_cast<quint16>(data[0] | data[1] << 8) : 0x5A3C;
    const QString text = FuzzText(data, size);
    UnscrambleText(text, key);
    UnscrambleText(QStringLiteral("ENC:") + text, key);
    FUZZ_CHECK(UnscrambleText(ScrambleText(text, key), key) == text);
    FUZZ_CHECK(IsScrambled(ScrambleText(text, key)));
    return 0;
}
