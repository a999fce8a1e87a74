#pragma once

#include <QString>

namespace masterdata {

// Template kinds of the labels printed by the report service.
inline constexpr const char *codBareArtKind = "CodBareArt";   // the article list's "PrintCodBare"
inline constexpr const char *etichetaArtKind = "EtichetaArt"; // the card's "PrintCodB" and "PrintEticheta"

// The refusal when a kind has not exactly one active template.
QString singleTemplateMessage(const QString &tipizat);

// A text as an SQL string literal: in single quotes, inner quotes doubled.
QString quotedLiteral(const QString &text);

// Prints the label of one article through the only active template of the kind (`pMoneda` false):
// the report service renders its `r_java_service` for " where articol = '<articol>' " and the PDF
// is opened once. Not exactly one active template, or one without a service report: an error,
// nothing printed.
void printServiceLabel(const QString &tipizat, const QString &articol);

} // namespace masterdata
