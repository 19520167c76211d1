/* A host in the floating-point state of an Object Pascal program: x87
 * control word $1332 and MXCSR $1900 (invalid operation, division by zero
 * and overflow unmasked), set before the library is loaded. Runs the whole
 * cycle (window, Query, close, second call) and checks that it gets exactly
 * that state back after each call. */
#include "hostdriver.h"

static const uint16_t PascalControlWord = 0x1332;
static const uint32_t PascalMxcsr = 0x1900;

static uint16_t controlWord(void)
{
    uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

static uint32_t mxcsr(void)
{
    uint32_t value;
    __asm__ volatile("stmxcsr %0" : "=m"(value));
    return value;
}

/* The words as the CPU gives them back once set (it reads the reserved
 * x87 bit 6 as 1: $1332 reads $1372). */
static uint16_t g_hostWord;
static uint32_t g_hostMxcsr;

static void checkState(const char *when)
{
    volatile long double x = 1.0L, three = 3.0L;
    CHECK(controlWord() == g_hostWord, "x87 control word %04x %s, not %04x", controlWord(), when, g_hostWord);
    CHECK(mxcsr() == g_hostMxcsr, "MXCSR %04x %s, not %04x", (unsigned)mxcsr(), when, (unsigned)g_hostMxcsr);
    x = x / three; /* an x87 operation: traps if an unmasked exception is pending */
}

int main(void)
{
    static const struct Step first[] = {
        {StepWaitForWindow, 0, NULL, NULL},       {StepPressKey, VK_RETURN, NULL, NULL},
        {StepCopyBoxText, 0, L"gds32.dll", NULL}, {StepPressKeyInBox, VK_RETURN, NULL, NULL},
        {StepPressKey, VK_ESCAPE, NULL, NULL},    {StepDone, 0, NULL, NULL},
    };
    static const struct Step second[] = {
        {StepWaitForWindow, 0, NULL, NULL},
        {StepCloseWindow, 0, NULL, NULL},
        {StepDone, 0, NULL, NULL},
    };
    const uint16_t word = PascalControlWord;
    const uint32_t csr = PascalMxcsr;
    ShowDlgFn showDlg;
    int32_t result;

    __asm__ volatile("fninit\n\tfldcw %0" : : "m"(word));
    __asm__ volatile("ldmxcsr %0" : : "m"(csr));
    g_hostWord = controlWord();
    g_hostMxcsr = mxcsr();
    CHECK((g_hostWord & 0x3F) == (PascalControlWord & 0x3F) && g_hostMxcsr == PascalMxcsr,
          "the Pascal state did not take: x87 %04x, MXCSR %04x", g_hostWord, (unsigned)g_hostMxcsr);
    if (!loadVelmora(&showDlg))
        return 2;
    checkState("after loading the library");

    runScript(first);
    result = showDlg();
    CHECK(result == 0, "first call returned %ld", (long)result);
    CHECK(scriptFinished(), "first call ended before its script did (step %d)", g_step);
    checkState("after the first call");

    runScript(second);
    result = showDlg();
    CHECK(result == 0, "second call returned %ld", (long)result);
    CHECK(scriptFinished(), "second call ended before its script did (step %d)", g_step);
    checkState("after the second call");

    printf("pascal-host: %d failures\n", g_failures);
    return g_failures ? 1 : 0;
}
