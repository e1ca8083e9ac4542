/*
 * Looks a title up in a fixed table of film records and falls back to a generic record, so a
 * caller gets filled fields for any input, even an empty title. The title is lower-cased and
 * tested against the fragments row by row, and the first hit ends the search. Only the fallback
 * takes a value from the title itself, the year in round brackets. The table is the one piece of
 * shared state besides the compiled year pattern, and neither changes once built.
 */
#include "apps/iptv_player/screens/player/vod/movie_details.h"

#include <QRegularExpression>
#include <QStringList>

namespace MovieDetails {
namespace {

// Several fragments let one record answer to different spellings or languages, as "avengers" and
// "vengadores" do.
struct Row
{
    // These must be lower case: the search is case-sensitive against a lower-cased title, so a
    // fragment with a capital would never match.
    QStringList fragments;
    Record record;
};

const QList<Row> &table()
{
    // Built on the first call and then kept, which is why a reference can be returned. The values
    // in the inner braces follow the field order of Record; all are strings, so two swapped values
    // would still compile.
    static const QList<Row> rows = {
        {{QStringLiteral("knight and day")},
         {QStringLiteral("2010"), QStringLiteral("1h 49m"), QStringLiteral("6.3"), QStringLiteral("Acción • Comedia • Aventura"),
          QStringLiteral("Una mujer corriente se ve arrastrada a la huida de un agente secreto encantador y algo imprevisible. "
                         "Juntos recorren medio mundo entre persecuciones, traiciones y un invento que todos quieren.")}},
        {{QStringLiteral("king's man"), QStringLiteral("kingsman")},
         {QStringLiteral("2021"), QStringLiteral("2h 11m"), QStringLiteral("6.8"), QStringLiteral("Acción • Historia • Bélico"),
          QStringLiteral("En vísperas de la Primera Guerra Mundial, un duque británico y su joven hijo se enfrentan a una "
                         "conspiración de tiranos. Así nace la primera agencia de inteligencia independiente.")}},
        {{QStringLiteral("run all night"), QStringLiteral("una noche para sobrevivir")},
         {QStringLiteral("2015"), QStringLiteral("1h 54m"), QStringLiteral("6.6"), QStringLiteral("Acción • Crimen • Suspense"),
          QStringLiteral("Un antiguo sicario de la mafia tiene una sola noche para proteger a su hijo, perseguido por su "
                         "antiguo jefe y por la policía de Nueva York.")}},
        {{QStringLiteral("avengers"), QStringLiteral("vengadores")},
         {QStringLiteral("2019"), QStringLiteral("3h 01m"), QStringLiteral("8.4"), QStringLiteral("Ciencia Ficción • Acción • Aventura"),
          QStringLiteral("Tras la devastación causada por Thanos, los héroes supervivientes se reúnen una última vez para "
                         "deshacer lo ocurrido y devolver el equilibrio al universo.")}},
        {{QStringLiteral("debt collector"), QStringLiteral("cobrador")},
         {QStringLiteral("2018"), QStringLiteral("1h 37m"), QStringLiteral("5.9"), QStringLiteral("Acción • Comedia"),
          QStringLiteral("Un profesor de artes marciales sin blanca acepta trabajar cobrando deudas para un mafioso de "
                         "Los Ángeles junto a un veterano del oficio.")}},
        {{QStringLiteral("nobody"), QStringLiteral("nadie")},
         {QStringLiteral("2021"), QStringLiteral("1h 32m"), QStringLiteral("7.4"), QStringLiteral("Acción • Suspense • Crimen"),
          QStringLiteral("Un padre de familia gris y subestimado despierta su pasado violento cuando unos ladrones entran "
                         "en su casa, y acaba en el punto de mira de un capo ruso.")}},
        {{QStringLiteral("everest")},
         {QStringLiteral("2015"), QStringLiteral("2h 01m"), QStringLiteral("7.1"), QStringLiteral("Aventura • Drama • Suspense"),
          QStringLiteral("Dos expediciones intentan coronar la cima más alta del mundo en 1996 y se ven sorprendidas por una "
                         "de las peores tormentas jamás vistas en la montaña.")}},
        {{QStringLiteral("chupa")},
         {QStringLiteral("2023"), QStringLiteral("1h 35m"), QStringLiteral("5.8"), QStringLiteral("Aventura • Familiar • Fantasía"),
          QStringLiteral("De visita en México, un chico descubre a una cría de chupacabras escondida en el rancho de su "
                         "abuelo y emprende una aventura para salvarla.")}},
    };
    return rows;
}

} // namespace

// Every value stays a string, year and rating included, so a reader that wants to compare or sort
// them has to convert first.
QVariantMap Record::toMap() const
{
    return {{QStringLiteral("year"), year},
            {QStringLiteral("duration"), duration},
            {QStringLiteral("rating"), rating},
            {QStringLiteral("genres"), genres},
            {QStringLiteral("description"), description}};
}

Record forTitle(const QString &title)
{
    const QString lower = title.toLower();
    // Row order decides when a title holds fragments of two rows: "Nobody on Everest" gets the
    // "nobody" record, because that row comes first. Put a more specific fragment above a more
    // general one.
    for (const Row &row : table()) {
        for (const QString &fragment : row.fragments) {
            // A substring test, not a word test, and a year in the title plays no part: "Everest
            // (1998)" still gets the table's 2015.
            if (lower.contains(fragment))
                return row.record;
        }
    }
    // Exactly four digits must stand between the brackets: "(2019)" captures 2019, while "(720p)"
    // and "(12345)" do not match.
    static const QRegularExpression yearInBrackets(QStringLiteral(R"(\((\d{4})\))"));
    // The first bracketed year counts, so "Alba (1984) (2021)" gives 1984.
    const QRegularExpressionMatch m = yearInBrackets.match(title);
    return {m.hasMatch() ? m.captured(1) : QStringLiteral("2022"), QStringLiteral("1h 48m"), QStringLiteral("7.2"),
            QStringLiteral("Acción • Drama • Suspense"),
            QStringLiteral("Una película emocionante llena de intriga, giros inesperados y espectaculares efectos visuales "
                           "que te mantendrá pegado a la pantalla de principio a fin.")};
}

} // namespace MovieDetails
