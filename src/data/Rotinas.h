#pragma once

#include <QDate>
#include <QString>

// Routines shared by several modules.

// The item at `posicao` (from 1) of `texto` split at `separador` (letter case
// ignored) and at line breaks; empty text when there are fewer items.
QString ExtraiCampo(int posicao, const QString& separador, const QString& texto);

// Check digits of a CPF: the first eleven characters must be digits.
bool ValidaCPF(const QString& numero);

// Check digits of a CNPJ. The first twelve characters may be digits or upper-case
// letters (alphanumeric CNPJ), the last two are digits; a character's value is
// its code minus 48.
bool ValidaCNPJ(const QString& numero);

// True when the text holds no letter (accented letters count as letters).
bool SemLetras(const QString& texto);

// The text without punctuation and blanks: , ; ^ ~ ´ ` _ \ . - / : and space.
QString RemoveSinais(const QString& texto);

enum class ModoJanela { Normal, Minimizada, Oculta };

// Starts the program (no shell; its own folder is the working folder) and waits
// without limit until it ends. False when it could not be started.
bool ExecutaEEspera(const QString& programa, const QString& argumentos,
                    ModoJanela modo = ModoJanela::Normal);

// Looks the postal code up in the state's table, leaving the match in MD->Query1
// (closed when the state is not two letters A-Z or has no table).
void BuscaCep(const QString& uf, const QString& cep);

// Upper-case Portuguese name of the date's weekday ("DOMINGO" … "SÁBADO").
QString DiaDaSemana(const QDate& data);
