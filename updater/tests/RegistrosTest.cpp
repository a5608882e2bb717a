// The records of a placement read back as written, with the largest numbers
// they may hold: inode numbers take up to 20 digits (hashed ones on pooled or
// overlay file systems).
#include "platform/PlacementRecords.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr ino_t kMayor = std::numeric_limits<ino_t>::max();  // 18446744073709551615

TEST(Registros, APlanReadsBackWithTheLargestInodeNumbers)
{
    const std::string identidad = std::to_string(kMayor) + " 1765950000.123456789 " + std::to_string(kMayor - 1);
    const Plan casos[] = {
        {{identidad}, {}, {{0, "0", kMayor, "a.txt", Way::Keep}}},
        {{identidad, "10000000000000000000 - 9999999999999999999"},
         {"Nueva", "Nueva/Mas"},
         {{1, "3", 10000000000000000000u, "Mapas/m1.map", Way::Exchange},
          {0, "17", 1, "Nueva/Mas/c d.txt", Way::New}}},
        {{"1 - 1"}, {}, {{0, "0", 0, std::string("raro\n 7 ") + char(0xE9), Way::New}}},
    };
    for (const Plan& plan : casos) {
        const std::string texto = PlanText(plan);
        SCOPED_TRACE(texto);
        const std::optional<Plan> leido = ParsePlan(texto);
        ASSERT_TRUE(leido.has_value());
        EXPECT_EQ(*leido, plan);
    }
}

TEST(Registros, ANumberBeyondTheLargestIsNoPlan)
{
    const std::string cabecera = "zelvo-plan 2\nC 1 - 1\n";
    EXPECT_TRUE(ParsePlan(cabecera + "F 0 18446744073709551615 1 0 5 a.txt\n").has_value());
    for (const char* linea : {"F 0 18446744073709551616 1 0 5 a.txt\n", "F 0 99999999999999999999 1 0 5 a.txt\n",
                              "F 0 1 18446744073709551621 0 5 a.txt\n", "F 18446744073709551616 1 1 0 5 a.txt\n",
                              "F 1 1 1 0 5 a.txt\n", "F 0 1 1 0 5 a.txt"}) {
        SCOPED_TRACE(linea);
        EXPECT_FALSE(ParsePlan(cabecera + linea).has_value());
    }
}

// A plan left by an earlier build names no way of moving: it still reads,
// and its files' ways are not known. A plan of this build must name one.
TEST(Registros, APlanOfAnEarlierBuildReadsWithoutWays)
{
    const std::optional<Plan> anterior = ParsePlan("zelvo-plan 2\nC 1 - 1\nD 5 Nueva\nF 0 42 1 3 5 a.txt\n");
    ASSERT_TRUE(anterior.has_value());
    EXPECT_EQ(*anterior, (Plan{{"1 - 1"}, {"Nueva"}, {{0, "3", 42, "a.txt", Way::Unknown}}}));
    for (const char* linea : {"F 0 42 1 3 5 a.txt\n", "F 0 42 ? 1 3 5 a.txt\n", "F 0 42 Z 1 3 5 a.txt\n"}) {
        SCOPED_TRACE(linea);
        EXPECT_FALSE(ParsePlan(std::string("zelvo-plan 3\nC 1 - 1\n") + linea).has_value());
    }
    EXPECT_TRUE(ParsePlan("zelvo-plan 3\nC 1 - 1\nF 0 42 K 1 3 5 a.txt\n").has_value());
}

TEST(Registros, TheOtherStagingFoldersReadBack)
{
    const std::vector<std::filesystem::path> carpetas{"Mapas", "Datos/Otro disco", "x"};
    EXPECT_EQ(ParseRoots(RootsText(carpetas)), carpetas);
    EXPECT_EQ(ParseRoots(RootsText({})), std::vector<std::filesystem::path>{});
    EXPECT_FALSE(ParseRoots("5 ../x\n").has_value());
}

}  // namespace
