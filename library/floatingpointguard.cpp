#include "floatingpointguard.h"

#if (defined(__i386__) || defined(__x86_64__)) && defined(__GNUC__)
#define VELMORA_X86_ASM 1
#endif

namespace {

#ifdef VELMORA_X86_ASM
// x87 control word bits 0-5 and MXCSR bits 7-12 mask the six exceptions;
// MXCSR bits 0-5 are its sticky flags.
constexpr std::uint16_t X87AllMasked = 0x003F;
constexpr std::uint32_t SseAllMasked = 0x1F80;
constexpr std::uint32_t SseFlags = 0x003F;

std::uint16_t x87ControlWord()
{
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

// Clears pending x87 exceptions first: with one pending, loading a control
// word that unmasks it would trap at the next x87 instruction.
void setX87ControlWord(std::uint16_t word)
{
    asm volatile("fnclex\n\tfldcw %0" : : "m"(word));
}

std::uint32_t mxcsr()
{
    std::uint32_t value;
    asm volatile("stmxcsr %0" : "=m"(value));
    return value;
}

void setMxcsr(std::uint32_t value)
{
    asm volatile("ldmxcsr %0" : : "m"(value));
}

bool hasSse()
{
#ifdef __x86_64__
    return true;
#else
    return __builtin_cpu_supports("sse");
#endif
}
#endif

} // namespace

FloatingPointGuard::FloatingPointGuard()
{
#ifdef VELMORA_X86_ASM
    m_x87 = x87ControlWord();
    setX87ControlWord(m_x87 | X87AllMasked);
    m_hasSse = hasSse();
    if (m_hasSse) {
        m_mxcsr = mxcsr();
        setMxcsr((m_mxcsr | SseAllMasked) & ~SseFlags);
    }
#else
    std::feholdexcept(&m_environment);
#endif
}

FloatingPointGuard::~FloatingPointGuard()
{
#ifdef VELMORA_X86_ASM
    setX87ControlWord(m_x87);
    if (m_hasSse)
        setMxcsr(m_mxcsr);
#else
    std::fesetenv(&m_environment);
#endif
}
