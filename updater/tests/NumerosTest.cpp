/*
 * Checks the number parsers and the rounded percentage against tables of inputs and expected
 * results, and compares the percentage with a floating-point computation over large 32-bit values.
 */
#include "Numeros.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// The table shows the accepted form: optional blanks, a sign, digits with any number of leading
// zeros, and an optional line end. A value outside the 16-bit range, empty text, extra text or a
// lone sign gives no number.
TEST(TextoANumero16, ReadsOneNumberWithBlanksAndLineEnd)
{
    struct Caso {
        const char* texto;
        std::optional<int16_t> numero;
    } casos[] = {
        {"5", 5},          {" 8 \r\n", 8},       {"\t-3\r\n", -3}, {"+7\n", 7},
        {"32767", 32767},  {"-32768", -32768},   {"32768", {}},    {"-32769", {}},
        {"", {}},          {" \r\n", {}},        {"abc", {}},      {"5a", {}},
        {"5 6", {}},       {"-", {}},            {"99999999999999", {}},
        {"0000000000005\r\n", 5},   {"-000000000000000032768", -32768},
        {"00000000000000032768", {}}, {"-0", 0},  {"000", 0},  {"+", {}},
        {"184467440737095516165", {}},  // far beyond 64 bits
        {"\xEF\xBB\xBF" "5", {}},  // a byte-order mark is not a blank
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoANumero16(c.texto), c.numero) << '"' << c.texto << '"';
}

// Only 0 through 2147483647 pass. Leading zeros are allowed, but one past the top fails however it
// is written.
TEST(TextoATamano32, AcceptsOnlyNonNegative32BitCounts)
{
    EXPECT_EQ(TextoATamano32("2500"), 2500);
    EXPECT_EQ(TextoATamano32("0"), 0);
    EXPECT_EQ(TextoATamano32("2147483647"), 2147483647);
    EXPECT_EQ(TextoATamano32("2147483648"), std::nullopt);
    EXPECT_EQ(TextoATamano32("-1"), std::nullopt);
    EXPECT_EQ(TextoATamano32(""), std::nullopt);
    EXPECT_EQ(TextoATamano32("12k"), std::nullopt);
    EXPECT_EQ(TextoATamano32("000000000002500"), 2500);
    EXPECT_EQ(TextoATamano32("00000000002147483648"), std::nullopt);
}

// Exact halves go to the even neighbour: 5/200 is 2.5 and gives 2, while 7/200 is 3.5 and gives 4.
TEST(PorcentajeCompletado, RoundsHalfToEven)
{
    struct Caso {
        int64_t valor, maximo, p;
    } casos[] = {
        {1024, 2500, 41}, {2048, 2500, 82}, {2500, 2500, 100},  // 40.96, 81.92
        {1, 200, 0},      {3, 200, 2},      {5, 200, 2},        // 0.5, 1.5, 2.5
        {7, 200, 4},      {1, 8, 12},       {3, 8, 38},         // 3.5, 12.5, 37.5
        {0, 1, 0},        {1, 3, 33},       {2, 3, 67},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PorcentajeCompletado(c.valor, c.maximo), c.p) << c.valor << '/' << c.maximo;
}

// std::nearbyint rounds half to even in the default rounding mode, matching the expected results.
// A step of maximo/997+1 samples about a thousand values per maximum.
TEST(PorcentajeCompletado, NoOverflowForAny32BitValue)
{
    const int64_t mayor = 2147483647;
    EXPECT_EQ(PorcentajeCompletado(mayor, mayor), 100);
    // 21474837 is the smallest count whose product with 100 (2147483700) exceeds the largest
    // signed 32-bit int.
    EXPECT_EQ(PorcentajeCompletado(21474837, 21474837), 100);
    EXPECT_EQ(PorcentajeCompletado(mayor / 2, mayor), 50);
    // 2147483646/2147483647 is just under 100 % and still rounds to 100.
    EXPECT_EQ(PorcentajeCompletado(mayor - 1, mayor), 100);
    // Against an independent computation, across the range where value × 100
    // no longer fits 32 bits.
    for (int64_t maximo : {int64_t(21474837), int64_t(300000000), mayor})
        for (int64_t valor = 1; valor <= maximo; valor += maximo / 997 + 1)
            EXPECT_EQ(PorcentajeCompletado(valor, maximo),
                      int64_t(std::nearbyint(double(valor) * 100.0 / double(maximo))))
                << valor << '/' << maximo;
}
