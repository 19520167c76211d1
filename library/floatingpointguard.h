#pragma once

#include <cfenv>
#include <cstdint>

// While alive, the calling thread runs with every floating-point exception
// masked, as Qt and the C runtime expect; the host's x87 control word and
// MXCSR are given back exactly when it goes. An Object Pascal host starts
// with invalid operation, division by zero and overflow unmasked ($1332,
// MXCSR $1900), and Qt's start-up does arithmetic that then traps.
class FloatingPointGuard
{
public:
    FloatingPointGuard();
    ~FloatingPointGuard();
    FloatingPointGuard(const FloatingPointGuard &) = delete;
    FloatingPointGuard &operator=(const FloatingPointGuard &) = delete;

private:
    std::uint16_t m_x87 = 0;
    std::uint32_t m_mxcsr = 0;
    bool m_hasSse = false;
    std::fenv_t m_environment{}; // where the two registers are not reached directly
};
