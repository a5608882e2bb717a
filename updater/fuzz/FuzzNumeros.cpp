// Arbitrary bytes as a level file, a VEREXE.txt body and a Content-length
// header, checked against a plain reading of the same text; the first eight
// bytes also as a progress value and maximum.
#include "Numeros.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool Blanco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// What the text says: an optional sign, then only digits (any number of
// leading zeros), with blanks around; nothing outside [minimo, maximo].
std::optional<std::int64_t> Referencia(std::string t, std::int64_t minimo, std::int64_t maximo)
{
    while (!t.empty() && Blanco(t.back()))
        t.pop_back();
    std::size_t i = 0;
    while (i < t.size() && Blanco(t[i]))
        ++i;
    t.erase(0, i);
    bool negativo = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negativo = t[0] == '-';
        t.erase(0, 1);
    }
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    t.erase(0, t.find_first_not_of('0') == std::string::npos ? t.size() : t.find_first_not_of('0'));
    if (t.size() > 11)
        return std::nullopt;
    const std::int64_t n = (negativo ? -1 : 1) * (t.empty() ? 0 : std::stoll(t));
    if (n < minimo || n > maximo)
        return std::nullopt;
    return n;
}

template <typename T>
void Comparar(const std::optional<T>& leido, const std::optional<std::int64_t>& esperado)
{
    if (leido.has_value() != esperado.has_value() || (leido && std::int64_t(*leido) != *esperado))
        std::abort();
}

// p must be the nearest integer to valor × 100 / maximo, a half going to
// the even one.
void ComprobarPorcentaje(std::int64_t valor, std::int64_t maximo)
{
    const std::int64_t p = PorcentajeCompletado(valor, maximo);
    const __int128 doble = __int128(valor) * 200;  // 2 × valor × 100
    const __int128 bajo = __int128(2 * p - 1) * maximo;
    const __int128 alto = __int128(2 * p + 1) * maximo;
    if (doble < bajo || doble > alto)
        std::abort();
    if ((doble == bajo || doble == alto) && p % 2 != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const QByteArray bytes(texto.data(), qsizetype(texto.size()));
    const std::optional<std::int16_t> n16 = TextoANumero16(bytes);
    Comparar(n16, Referencia(texto, INT16_MIN, INT16_MAX));
    Comparar(TextoATamano32(bytes), Referencia(texto, 0, INT32_MAX));
    // What the level writer prints reads back as the same number.
    if (n16 && TextoANumero16(QByteArray::number(*n16) + "\r\n") != n16)
        std::abort();

    if (size >= 8) {
        std::uint32_t v, m;
        std::memcpy(&v, data, 4);
        std::memcpy(&m, data + 4, 4);
        // Any 32-bit count of bytes received against any positive maximum.
        ComprobarPorcentaje(v & 0x7fffffff, (m & 0x7fffffff) | 1);
        ComprobarPorcentaje(v & 0x7fffffff, m & 0x7fffffff ? m & 0x7fffffff : 1);
    }
    return 0;
}
