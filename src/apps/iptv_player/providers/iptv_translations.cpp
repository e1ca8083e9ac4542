/*
 * Turns a language code and a text key into the label shown on screen. A call to translate() picks
 * one of four hash tables through table(), looks the key up there and then fills in placeholders.
 * Each table is a function-local static, built when its language is first asked for and only read
 * afterwards, so there is no set-up call to make. The tables, the code list and the key list are
 * separate literals that nothing checks against each other: a new text goes into all four tables
 * and keys(), a new language into languages(), a table function and table().
 */
#include "apps/iptv_player/providers/iptv_translations.h"

namespace IptvTranslations {

namespace {
// The Spanish texts, which are also what table() returns for an unknown or empty language code.
// They stand in for a whole language only: a key missing from, say, the French table is not looked
// up here, translate() shows the key itself instead.
const Table &esTable()
{
    // The braces fill a QHash, which keeps no order, so the order of these lines matters to the
    // reader alone; code that needs a fixed order takes it from keys(). Being a local static, the
    // hash is filled once, on the first call, and C++ guarantees that this happens once even if
    // two threads arrive together.
    static const Table table{
        {QStringLiteral("sidebar_account"), QStringLiteral("Cuenta")},
        {QStringLiteral("sidebar_parental"), QStringLiteral("Bloquear")},
        {QStringLiteral("sidebar_playlists"), QStringLiteral("Listas")},
        {QStringLiteral("sidebar_reload"), QStringLiteral("Recargar")},
        {QStringLiteral("sidebar_language"), QStringLiteral("Idioma")},
        {QStringLiteral("sidebar_search"), QStringLiteral("Buscar")},
        {QStringLiteral("sidebar_multiview"), QStringLiteral("Multi-View")},
        {QStringLiteral("sidebar_settings"), QStringLiteral("Ajustes")},
        {QStringLiteral("sidebar_exit"), QStringLiteral("Salir")},
        {QStringLiteral("mode_channels"), QStringLiteral("Canales")},
        {QStringLiteral("mode_movies"), QStringLiteral("Películas")},
        {QStringLiteral("mode_series"), QStringLiteral("Series")},
        {QStringLiteral("mode_favorites"), QStringLiteral("Favoritos")},
        {QStringLiteral("mode_radios"), QStringLiteral("Radio")},
        {QStringLiteral("mode_recents"), QStringLiteral("Recientes")},
        {QStringLiteral("mode_recordings"), QStringLiteral("Grabados")},
        {QStringLiteral("mode_epg"), QStringLiteral("Guía TV")},
        {QStringLiteral("settings_title"), QStringLiteral("Configuración General")},
        {QStringLiteral("settings_recording_path"), QStringLiteral("Ruta de Grabación (PVR)")},
        {QStringLiteral("settings_recording_path_desc"), QStringLiteral("Especifica la carpeta o unidad externa (pendrive) para almacenar las grabaciones.")},
        {QStringLiteral("settings_choose_folder"), QStringLiteral("Seleccionar Carpeta")},
        {QStringLiteral("settings_default_folder"), QStringLiteral("Restablecer por Defecto")},
        {QStringLiteral("settings_save_btn"), QStringLiteral("Guardar Cambios")},
        {QStringLiteral("settings_save_success"), QStringLiteral("Ruta de grabación guardada con éxito")},
        {QStringLiteral("settings_invalid_path"), QStringLiteral("La ruta manual especificada no es válida o no es un directorio accesible.")},
        {QStringLiteral("parental_cancel"), QStringLiteral("Cancelar")},
    };
    // The reference stays valid after the call because the table is static; callers read it in
    // place without copying the hash.
    return table;
}

// The English texts, reached through table("en"). The keys must be spelled exactly as in
// esTable(), since the lookup is case-sensitive and a misspelled key shows up on screen as raw
// text such as "sidebar_exit".
const Table &enTable()
{
    // An entry is needed even where the word is the same in every language: "Multi-View" stands in
    // all four tables, because without it translate() would show "sidebar_multiview".
    static const Table table{
        {QStringLiteral("sidebar_account"), QStringLiteral("Account")},
        {QStringLiteral("sidebar_parental"), QStringLiteral("Lock")},
        {QStringLiteral("sidebar_playlists"), QStringLiteral("Playlists")},
        {QStringLiteral("sidebar_reload"), QStringLiteral("Reload")},
        {QStringLiteral("sidebar_language"), QStringLiteral("Language")},
        {QStringLiteral("sidebar_search"), QStringLiteral("Search")},
        {QStringLiteral("sidebar_multiview"), QStringLiteral("Multi-View")},
        {QStringLiteral("sidebar_settings"), QStringLiteral("Settings")},
        {QStringLiteral("sidebar_exit"), QStringLiteral("Exit")},
        {QStringLiteral("mode_channels"), QStringLiteral("Channels")},
        {QStringLiteral("mode_movies"), QStringLiteral("Movies")},
        {QStringLiteral("mode_series"), QStringLiteral("Series")},
        {QStringLiteral("mode_favorites"), QStringLiteral("Favorites")},
        {QStringLiteral("mode_radios"), QStringLiteral("Radio")},
        {QStringLiteral("mode_recents"), QStringLiteral("Recents")},
        {QStringLiteral("mode_recordings"), QStringLiteral("Recordings")},
        {QStringLiteral("mode_epg"), QStringLiteral("TV Guide")},
        {QStringLiteral("settings_title"), QStringLiteral("General Settings")},
        {QStringLiteral("settings_recording_path"), QStringLiteral("Recording Path (PVR)")},
        {QStringLiteral("settings_recording_path_desc"), QStringLiteral("Specify the folder or external drive (USB drive) to store PVR recordings.")},
        {QStringLiteral("settings_choose_folder"), QStringLiteral("Choose Folder")},
        {QStringLiteral("settings_default_folder"), QStringLiteral("Reset to Default")},
        {QStringLiteral("settings_save_btn"), QStringLiteral("Save Changes")},
        {QStringLiteral("settings_save_success"), QStringLiteral("Recording path saved successfully")},
        {QStringLiteral("settings_invalid_path"), QStringLiteral("The specified manual path is invalid or not an accessible directory.")},
        {QStringLiteral("parental_cancel"), QStringLiteral("Cancel")},
    };
    return table;
}

// The French texts, reached through table("fr"). This hash is not built until French is asked for,
// so an unused language costs no table at run time.
const Table &frTable()
{
    // The accented letters are written directly in the literals, so this source has to stay in
    // UTF-8 and be compiled as such; otherwise labels like "Chaînes" come out garbled.
    static const Table table{
        {QStringLiteral("sidebar_account"), QStringLiteral("Compte")},
        {QStringLiteral("sidebar_parental"), QStringLiteral("Verrou")},
        {QStringLiteral("sidebar_playlists"), QStringLiteral("Listes")},
        {QStringLiteral("sidebar_reload"), QStringLiteral("Recharger")},
        {QStringLiteral("sidebar_language"), QStringLiteral("Langue")},
        {QStringLiteral("sidebar_search"), QStringLiteral("Recherche")},
        {QStringLiteral("sidebar_multiview"), QStringLiteral("Multi-View")},
        {QStringLiteral("sidebar_settings"), QStringLiteral("Paramètres")},
        {QStringLiteral("sidebar_exit"), QStringLiteral("Quitter")},
        {QStringLiteral("mode_channels"), QStringLiteral("Chaînes")},
        {QStringLiteral("mode_movies"), QStringLiteral("Films")},
        {QStringLiteral("mode_series"), QStringLiteral("Séries")},
        {QStringLiteral("mode_favorites"), QStringLiteral("Favoris")},
        {QStringLiteral("mode_radios"), QStringLiteral("Radio")},
        {QStringLiteral("mode_recents"), QStringLiteral("Récents")},
        {QStringLiteral("mode_recordings"), QStringLiteral("Enregistrements")},
        {QStringLiteral("mode_epg"), QStringLiteral("Guide TV")},
        {QStringLiteral("settings_title"), QStringLiteral("Paramètres Généraux")},
        {QStringLiteral("settings_recording_path"), QStringLiteral("Chemin d'Enregistrement (PVR)")},
        {QStringLiteral("settings_recording_path_desc"), QStringLiteral("Spécifiez le dossier ou le lecteur externe (clé USB) pour stocker les enregistrements PVR.")},
        {QStringLiteral("settings_choose_folder"), QStringLiteral("Choisir Dossier")},
        {QStringLiteral("settings_default_folder"), QStringLiteral("Rétablir par Défaut")},
        {QStringLiteral("settings_save_btn"), QStringLiteral("Enregistrer les Modifications")},
        {QStringLiteral("settings_save_success"), QStringLiteral("Chemin d'enregistrement enregistré avec succès")},
        {QStringLiteral("settings_invalid_path"), QStringLiteral("Le chemin manuel spécifié n'est pas valide ou n'est pas un répertoire accessible.")},
        {QStringLiteral("parental_cancel"), QStringLiteral("Annuler")},
    };
    return table;
}

// The German texts, reached through table("de"). They carry the same 26 keys as the other three
// tables, which is what lets the screen switch language without any label falling back to its key.
const Table &deTable()
{
    // Only the values are translated. The keys are identifiers shared by all languages, so
    // renaming one means changing it in the four tables, in keys() and wherever it is passed to
    // translate().
    static const Table table{
        {QStringLiteral("sidebar_account"), QStringLiteral("Konto")},
        {QStringLiteral("sidebar_parental"), QStringLiteral("Sperren")},
        {QStringLiteral("sidebar_playlists"), QStringLiteral("Playlists")},
        {QStringLiteral("sidebar_reload"), QStringLiteral("Neu laden")},
        {QStringLiteral("sidebar_language"), QStringLiteral("Sprache")},
        {QStringLiteral("sidebar_search"), QStringLiteral("Suche")},
        {QStringLiteral("sidebar_multiview"), QStringLiteral("Multi-View")},
        {QStringLiteral("sidebar_settings"), QStringLiteral("Einstellungen")},
        {QStringLiteral("sidebar_exit"), QStringLiteral("Verlassen")},
        {QStringLiteral("mode_channels"), QStringLiteral("Sender")},
        {QStringLiteral("mode_movies"), QStringLiteral("Filme")},
        {QStringLiteral("mode_series"), QStringLiteral("Serien")},
        {QStringLiteral("mode_favorites"), QStringLiteral("Favoriten")},
        {QStringLiteral("mode_radios"), QStringLiteral("Radio")},
        {QStringLiteral("mode_recents"), QStringLiteral("Verlauf")},
        {QStringLiteral("mode_recordings"), QStringLiteral("Aufnahmen")},
        {QStringLiteral("mode_epg"), QStringLiteral("TV-Guide")},
        {QStringLiteral("settings_title"), QStringLiteral("Allgemeine Einstellungen")},
        {QStringLiteral("settings_recording_path"), QStringLiteral("Aufnahmepfad (PVR)")},
        {QStringLiteral("settings_recording_path_desc"), QStringLiteral("Geben Sie den Ordner oder das externe Laufwerk (USB-Stick) an, um PVR-Aufnahmen zu speichern.")},
        {QStringLiteral("settings_choose_folder"), QStringLiteral("Ordner wählen")},
        {QStringLiteral("settings_default_folder"), QStringLiteral("Auf Standard zurücksetzen")},
        {QStringLiteral("settings_save_btn"), QStringLiteral("Änderungen speichern")},
        {QStringLiteral("settings_save_success"), QStringLiteral("Aufnahmepfad erfolgreich gespeichert")},
        {QStringLiteral("settings_invalid_path"), QStringLiteral("Der angegebene manuelle Pfad ist ungültig oder kein zugängliches Verzeichnis.")},
        {QStringLiteral("parental_cancel"), QStringLiteral("Abbrechen")},
    };
    return table;
}

} // namespace

// These are the codes that table() tells apart. A code added here without a branch there would be
// offered as a language but shown in Spanish.
const QStringList &languages()
{
    // The list keeps this order, unlike the hashes, so a caller that walks it sees "es" first and
    // "de" last.
    static const QStringList list{QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")};
    return list;
}

// Picks the table by exact, case-sensitive comparison. "en" gives English, while "EN" or "en_US"
// match no branch and give Spanish, so callers have to pass the short lower-case code as
// languages() spells it.
const Table &table(const QString &language)
{
    if (language == QLatin1String("en"))
        return enTable();
    if (language == QLatin1String("fr"))
        return frTable();
    if (language == QLatin1String("de"))
        return deTable();
    // "es" has no branch of its own and arrives here together with unknown codes, so the result is
    // a real table in every case and callers need no check for a missing one.
    return esTable();
}

// Written out by hand because a QHash cannot give its keys back in a stable order. Nothing ties
// the list to the tables, so a key added to them and forgotten here still translates but is missed
// by anyone who walks this list.
const QStringList &keys()
{
    // The order is the one the tables are written in: sidebar, modes, settings, then the cancel
    // label. Keeping both in step makes a missing entry easy to spot when comparing them.
    static const QStringList list{
        QStringLiteral("sidebar_account"),
        QStringLiteral("sidebar_parental"),
        QStringLiteral("sidebar_playlists"),
        QStringLiteral("sidebar_reload"),
        QStringLiteral("sidebar_language"),
        QStringLiteral("sidebar_search"),
        QStringLiteral("sidebar_multiview"),
        QStringLiteral("sidebar_settings"),
        QStringLiteral("sidebar_exit"),
        QStringLiteral("mode_channels"),
        QStringLiteral("mode_movies"),
        QStringLiteral("mode_series"),
        QStringLiteral("mode_favorites"),
        QStringLiteral("mode_radios"),
        QStringLiteral("mode_recents"),
        QStringLiteral("mode_recordings"),
        QStringLiteral("mode_epg"),
        QStringLiteral("settings_title"),
        QStringLiteral("settings_recording_path"),
        QStringLiteral("settings_recording_path_desc"),
        QStringLiteral("settings_choose_folder"),
        QStringLiteral("settings_default_folder"),
        QStringLiteral("settings_save_btn"),
        QStringLiteral("settings_save_success"),
        QStringLiteral("settings_invalid_path"),
        QStringLiteral("parental_cancel"),
    };
    return list;
}

// Works on its own copy of the text, so filling placeholders never alters the shared table. With
// no args the loop does nothing and the looked-up text is returned as it is.
QString translate(const QString &language, const QString &key, const Args &args)
{
    // The second argument is the default of the lookup: an unknown key such as "mode_x" comes back
    // as "mode_x", so a gap shows as a visible label rather than an empty one.
    QString text = table(language).value(key, key);
    // Each pass searches the result of the one before. With a = "{b}" followed by b = "x", the
    // text "{a}" becomes "{b}" and then "x"; in the opposite order it would stay "{b}". A
    // placeholder without a matching argument is left in the text, and an argument without a
    // placeholder has no effect.
    for (const auto &[name, value] : args)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

} // namespace IptvTranslations
