#include "Numeros.h"

#include <limits>

namespace {

std::optional<int64_t> EnteroConSigno(const QByteArray& texto, int64_t minimo, int64_t maximo)
{
    const QByteArray t = texto.trimmed();  // blanks, tabs, CR and LF
    qsizetype i = 0;
    const bool negativo = !t.isEmpty() && t[0] == '-';
    if (!t.isEmpty() && (t[0] == '-' || t[0] == '+'))
        i = 1;
    if (i == t.size())
        return std::nullopt;
    // Any number of leading zeros; the value stops growing once it is out of
    // range, so no length of text can overflow it.
    const int64_t limite = negativo ? -minimo : maximo;
    int64_t n = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        if (n <= limite)
            n = n * 10 + (t[i] - '0');
    }
    if (n > limite)
        return std::nullopt;
    return negativo ? -n : n;
}

}  // namespace

std::optional<int16_t> TextoANumero16(const QByteArray& texto)
{
    const auto n = EnteroConSigno(texto, std::numeric_limits<int16_t>::min(),
                                  std::numeric_limits<int16_t>::max());
    if (!n)
        return std::nullopt;
    return static_cast<int16_t>(*n);
}

std::optional<int32_t> TextoATamano32(const QByteArray& texto)
{
    const auto n = EnteroConSigno(texto, 0, std::numeric_limits<int32_t>::max());
    if (!n)
        return std::nullopt;
    return static_cast<int32_t>(*n);
}

int64_t PorcentajeCompletado(int64_t valor, int64_t maximo)
{
    // 64-bit products: 100 × any 32-bit value cannot overflow.
    const int64_t producto = valor * 100;
    int64_t p = producto / maximo;
    const int64_t resto = producto % maximo;
    if (2 * resto > maximo || (2 * resto == maximo && p % 2 != 0))
        ++p;
    return p;
}
