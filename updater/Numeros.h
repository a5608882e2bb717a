// Number conversions of the update procedure: 16-bit patch numbers and the
// progress percentage.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

// The whole text as one signed 16-bit number; blanks, tabs and line ends
// around it, and leading zeros, are ignored. Nothing when it is not a number
// in that range.
std::optional<int16_t> TextoANumero16(const QByteArray& texto);

// The "Content-length" header as a 32-bit count; nothing when it is absent,
// not a number, negative or beyond 32 bits.
std::optional<int32_t> TextoATamano32(const QByteArray& texto);

// value × 100 / maximum rounded to the nearest integer, a half to the even
// neighbour, exact for any 32-bit operands (maximum > 0).
int64_t PorcentajeCompletado(int64_t valor, int64_t maximo);
