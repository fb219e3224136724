/*
 * Maps a Windows language id to an index from 0 to 3, and uses such an index to pick a text or a
 * locale name. SelectUiLanguage stores the index in UiLanguage, and LocalizedText reads it again
 * at each call. The order English, Spanish, French, German is shared by the text table's columns,
 * the locale names and the returned indices, so a language can only be added or moved in all of
 * them together, along with the range checks. Texts with {0}, {1} and so on are patterns, handed
 * out unfilled.
 */
#include "shell/texts.h"

// The column of the text table in use: 0 English, 1 Spanish, 2 French, 3 German. It starts as
// English, so a text asked for before SelectUiLanguage has run is still a valid one. wWinMain
// makes that call before it creates the main window, which lets the start-up error dialog appear
// in the user's language too. It is a plain int with no lock around it.
int UiLanguage = 0;

namespace {

// English, Spanish, French, German.
const wchar_t* const TEXT_TABLE[TEXT_KEY_COUNT][4] = {
    /* TXT_MAP_TITLE */
    {L"Lunar terrain", L"Terreno lunar", L"Relief lunaire", L"Mondrelief"},
    /* TXT_PROFILE_TITLE */
    {L"Elevation profile", L"Perfil de elevaci\u00f3n", L"Profil d\u2019altitude", L"H\u00f6henprofil"},
    /* TXT_CHOOSE_B */
    {L"Choose endpoint B", L"Selecciona el punto B", L"Choisissez le point B", L"Endpunkt B w\u00e4hlen"},
    /* TXT_HELP */
    {L"Click A, then B. Drag to pan. Scroll to zoom. Hover over the profile to inspect.",
     L"Marca A y B. Arrastra para mover. Usa la rueda para ampliar. Explora el perfil con el puntero.",
     L"Cliquez sur A puis B. Glissez pour d\u00e9placer, zoomez \u00e0 la molette et survolez le profil.",
     L"A und B anklicken. Ziehen zum Verschieben, Mausrad zum Zoomen. Profil mit der Maus abtasten."},
    /* TXT_CLICK_TO_FINISH */
    {L"Click the map to finish the section.", L"Haz clic en el mapa para completar el perfil.",
     L"Cliquez sur la carte pour terminer le profil.", L"Klicken Sie f\u00fcr den zweiten Punkt auf die Karte."},
    /* TXT_FULL_MAP */
    {L"Full map", L"Mapa total", L"Vue globale", L"Vollkarte"},
    /* TXT_OPEN */
    {L"Open profile", L"Abrir perfil", L"Ouvrir le profil", L"Profil \u00f6ffnen"},
    /* TXT_QUIT */
    {L"Quit", L"Salir", L"Quitter", L"Beenden"},
    /* TXT_OPEN_FAILED */
    {L"The lunar terrain viewer could not be opened.", L"No se pudo abrir el visor lunar.",
     L"Impossible d\u2019ouvrir la carte lunaire.", L"Die Mondkarte konnte nicht ge\u00f6ffnet werden."},
    /* TXT_ACC_MAP_VIEW */
    {L"Centre {0}, zoom {1}\u00d7", L"Centro {0}, zoom {1}\u00d7", L"Centre {0}, zoom {1}\u00d7",
     L"Mitte {0}, Zoom {1}\u00d7"},
    /* TXT_ACC_POINT_A */
    {L"point A {0}", L"punto A {0}", L"point A {0}", L"Punkt A {0}"},
    /* TXT_ACC_POINT_B */
    {L"point B {0}", L"punto B {0}", L"point B {0}", L"Punkt B {0}"},
    /* TXT_ACC_SUMMARY */
    {L"Length {0} km, lowest {1} m, highest {2} m", L"Longitud {0} km, m\u00ednimo {1} m, m\u00e1ximo {2} m",
     L"Longueur {0} km, point le plus bas {1} m, le plus haut {2} m",
     L"L\u00e4nge {0} km, tiefster Punkt {1} m, h\u00f6chster Punkt {2} m"},
    /* TXT_ACC_SAMPLE */
    {L"Sample {0} of {1}: {2} km from A, elevation {3} m, {4}",
     L"Muestra {0} de {1}: {2} km desde A, elevaci\u00f3n {3} m, {4}",
     L"\u00c9chantillon {0} sur {1}\u00a0: {2} km depuis A, altitude {3} m, {4}",
     L"Messpunkt {0} von {1}: {2} km ab A, H\u00f6he {3} m, {4}"},
    /* TXT_ACC_HEMISPHERES */
    {L"NSEW", L"NSEO", L"NSEO", L"NSOW"},
    /* TXT_ACC_IN_PLACE */
    {L"in {0}", L"en {0}", L"dans {0}", L"in {0}"},
    /* TXT_ACC_ZOOM_OUT */
    {L"Zoom out", L"Alejar", L"Zoom arri\u00e8re", L"Verkleinern"},
    /* TXT_ACC_ZOOM_IN */
    {L"Zoom in", L"Acercar", L"Zoom avant", L"Vergr\u00f6\u00dfern"},
    /* TXT_FIGURE_DISTANCE */
    {L"Distance from A (km)", L"Distancia desde A (km)", L"Distance depuis A (km)", L"Entfernung von A (km)"},
    /* TXT_FIGURE_ELEVATION */
    {L"Elevation (m)", L"Elevaci\u00f3n (m)", L"Altitude (m)", L"H\u00f6he (m)"},
    /* TXT_FIGURE_DISTANCE_M */
    {L"Distance from A (m)", L"Distancia desde A (m)", L"Distance depuis A (m)", L"Entfernung von A (m)"},
    /* TXT_FIGURE_EXAGGERATION */
    {L"Vertical exaggeration", L"Exageraci\u00f3n vertical", L"Exag\u00e9ration verticale",
     L"Vertikale \u00dcberh\u00f6hung"},
    /* TXT_FIGURE_SUNLIGHT */
    {L"sunlight {0} UTC", L"luz solar {0} UTC", L"\u00e9clairage {0} UTC", L"Sonnenlicht {0} UTC"},
    /* TXT_FIGURE_UNLIT */
    {L"no direct sunlight at {0}", L"sin luz solar directa el {0}", L"sans soleil direct le {0}",
     L"kein direktes Sonnenlicht am {0}"},
    // The light mode's
    /* TXT_LIGHT_HELP */
    {L"{0} UTC \u00b7 colongitude {1}\u00b0 \u00b7 dark: no direct sunlight \u00b7 L off \u00b7 . , \u00b11 h "
     L"\u00b7 > < \u00b11 day",
     L"{0} UTC \u00b7 colongitud {1}\u00b0 \u00b7 oscuro: sin sol directo \u00b7 L apaga \u00b7 . , \u00b11 h "
     L"\u00b7 > < \u00b11 d\u00eda",
     L"{0} UTC \u00b7 colongitude {1}\u00b0 \u00b7 sombre\u00a0: sans soleil direct \u00b7 L \u00e9teint \u00b7 . , "
     L"\u00b11 h \u00b7 > < \u00b11 j",
     L"{0} UTC \u00b7 Kolongitude {1}\u00b0 \u00b7 dunkel: ohne direkte Sonne \u00b7 L aus \u00b7 . , \u00b11 h "
     L"\u00b7 > < \u00b11 Tag"},
    /* TXT_SUN_AT_SAMPLE */
    {L"Sun {0}\u00b0, {1}", L"Sol {0}\u00b0, {1}", L"Soleil {0}\u00b0, {1}", L"Sonne {0}\u00b0, {1}"},
    /* TXT_SUN_LIT */
    {L"lit", L"iluminado", L"\u00e9clair\u00e9", L"beleuchtet"},
    /* TXT_SUN_SHADOW */
    {L"in shadow", L"en sombra", L"dans l\u2019ombre", L"im Schatten"},
    /* TXT_SUN_NIGHT */
    {L"at night", L"de noche", L"de nuit", L"bei Nacht"},
    /* TXT_STATUS_SUN_LIT */
    {L"sunlit {0}\u00b0", L"sol {0}\u00b0", L"soleil {0}\u00b0", L"Sonne {0}\u00b0"},
    /* TXT_STATUS_SUN_SHADOW */
    {L"shadow {0}\u00b0", L"sombra {0}\u00b0", L"ombre {0}\u00b0", L"Schatten {0}\u00b0"},
    /* TXT_STATUS_SUN_NIGHT */
    {L"night {0}\u00b0", L"noche {0}\u00b0", L"nuit {0}\u00b0", L"Nacht {0}\u00b0"},
    /* TXT_ACC_SUN_MOMENT */
    {L"Sun {0} UTC, colongitude {1}\u00b0, subsolar point {2}",
     L"Sol {0} UTC, colongitud {1}\u00b0, punto subsolar {2}",
     L"Soleil {0} UTC, colongitude {1}\u00b0, point subsolaire {2}",
     L"Sonne {0} UTC, Kolongitude {1}\u00b0, subsolarer Punkt {2}"},
    /* TXT_PASTE_NO_TEXT */
    {L"Nothing pasted: the clipboard holds no text", L"No se peg\u00f3 nada: el portapapeles no contiene texto",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: le presse-papiers ne contient pas de texte",
     L"Nichts eingef\u00fcgt: Die Zwischenablage enth\u00e4lt keinen Text"},
    /* TXT_PASTE_CLIPBOARD_BUSY */
    {L"Nothing pasted: another program is using the clipboard",
     L"No se peg\u00f3 nada: otro programa est\u00e1 usando el portapapeles",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: un autre programme utilise le presse-papiers",
     L"Nichts eingef\u00fcgt: Ein anderes Programm verwendet die Zwischenablage"},
    /* TXT_PASTE_TOO_LONG */
    {L"Nothing pasted: the text is longer than {0} characters",
     L"No se peg\u00f3 nada: el texto tiene m\u00e1s de {0} caracteres",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: le texte d\u00e9passe {0} caract\u00e8res",
     L"Nichts eingef\u00fcgt: Der Text ist l\u00e4nger als {0} Zeichen"},
    /* TXT_PASTE_NOT_A_TRANSECT */
    {L"Nothing pasted: the text is not two points, two feature names or a moment",
     L"No se peg\u00f3 nada: el texto no son dos puntos, dos nombres de formaciones ni un instante",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: le texte n\u2019est ni deux points, ni deux noms de "
     L"formations, ni un instant",
     L"Nichts eingef\u00fcgt: Der Text ist weder zwei Punkte noch zwei Formationsnamen noch ein Zeitpunkt"},
    /* TXT_PASTE_LATITUDE */
    {L"Nothing pasted: a latitude lies outside \u221290\u00b0 \u2026 90\u00b0",
     L"No se peg\u00f3 nada: una latitud est\u00e1 fuera de \u221290\u00b0 \u2026 90\u00b0",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: une latitude sort de \u221290\u00b0 \u2026 90\u00b0",
     L"Nichts eingef\u00fcgt: Eine Breite liegt au\u00dferhalb von \u221290\u00b0 \u2026 90\u00b0"},
    /* TXT_PASTE_NO_SUCH_MOMENT */
    {L"Nothing pasted: the date or time does not exist or lies outside 1900\u20132100",
     L"No se peg\u00f3 nada: la fecha u hora no existe o est\u00e1 fuera de 1900\u20132100",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: la date ou l\u2019heure n\u2019existe pas ou sort de "
     L"1900\u20132100",
     L"Nichts eingef\u00fcgt: Datum oder Uhrzeit gibt es nicht oder liegt au\u00dferhalb von 1900\u20132100"},
    /* TXT_PASTE_MOMENT_FORM */
    {L"Nothing pasted: write the moment as 2026-12-18 12:00 UTC",
     L"No se peg\u00f3 nada: escriba el instante como 2026-12-18 12:00 UTC",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: \u00e9crivez l\u2019instant ainsi\u00a0: 2026-12-18 12:00 UTC",
     L"Nichts eingef\u00fcgt: Zeitpunkt so schreiben: 2026-12-18 12:00 UTC"},
    /* TXT_PASTE_UNKNOWN_NAME */
    {L"Unknown name \u201c{0}\u201d", L"Nombre desconocido \u00ab{0}\u00bb", L"Nom inconnu \u00ab\u00a0{0}\u00a0\u00bb",
     L"Unbekannter Name \u201e{0}\u201c"},
    /* TXT_PASTE_SUGGESTED_NAMES */
    {L"{0}. Did you mean {1}?", L"{0}. \u00bfQuiz\u00e1 {1}?", L"{0}. Peut-\u00eatre {1}\u00a0?",
     L"{0}. Vielleicht {1}?"},
    /* TXT_PASTE_NOT_CONVERTED */
    {L"Nothing pasted: the local time could not be converted; add Z or an offset",
     L"No se peg\u00f3 nada: la hora local no se pudo convertir; a\u00f1ada Z o un desfase",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: l\u2019heure locale n\u2019a pas pu \u00eatre "
     L"convertie\u00a0; ajoutez Z ou un d\u00e9calage",
     L"Nichts eingef\u00fcgt: Die Ortszeit lie\u00df sich nicht umrechnen; Z oder einen UTC-Versatz anf\u00fcgen"},
    /* TXT_GLOBE_TITLE_SUFFIX */
    {L" \u00b7 globe", L" \u00b7 globo", L" \u00b7 globe", L" \u00b7 Globus"},
    /* TXT_ACC_GLOBE_VIEW */
    {L"Globe view centred on {0}, zoom {1}\u00d7", L"Vista de globo centrada en {0}, zoom {1}\u00d7",
     L"Vue du globe centr\u00e9e sur {0}, zoom {1}\u00d7", L"Globusansicht mit der Mitte {0}, Zoom {1}\u00d7"},
    // The light over time's
    /* TXT_EARTH_AT_SAMPLE */
    {L"Earth {0}\u00b0, {1}", L"Tierra {0}\u00b0, {1}", L"Terre {0}\u00b0, {1}", L"Erde {0}\u00b0, {1}"},
    /* TXT_EARTH_IN_VIEW */
    {L"in view", L"visible", L"visible", L"sichtbar"},
    /* TXT_EARTH_HIDDEN */
    {L"hidden", L"oculta", L"cach\u00e9e", L"verdeckt"},
    /* TXT_EARTH_BELOW */
    {L"below the horizon", L"bajo el horizonte", L"sous l\u2019horizon", L"unter dem Horizont"},
    /* TXT_NEXT_SUNRISE */
    {L"sunrise {0} UTC", L"salida del Sol {0} UTC", L"lever du Soleil {0} UTC", L"Sonnenaufgang {0} UTC"},
    /* TXT_NEXT_SUNSET */
    {L"sunset {0} UTC", L"puesta del Sol {0} UTC", L"coucher du Soleil {0} UTC", L"Sonnenuntergang {0} UTC"},
    /* TXT_NO_LIGHT_CHANGE */
    {L"no change of light within 30 days", L"sin cambio de luz en 30 d\u00edas",
     L"pas de changement de lumi\u00e8re en 30 jours", L"kein Lichtwechsel in 30 Tagen"},
    /* TXT_HOVER_LIGHT_HELP */
    {L"{0} \u00b7 {1} \u00b7 Ctrl+. Ctrl+, next / previous change of light",
     L"{0} \u00b7 {1} \u00b7 Ctrl+. Ctrl+, cambio de luz siguiente / anterior",
     L"{0} \u00b7 {1} \u00b7 Ctrl+. Ctrl+, changement de lumi\u00e8re suivant / pr\u00e9c\u00e9dent",
     L"{0} \u00b7 {1} \u00b7 Strg+. Strg+, n\u00e4chster / voriger Lichtwechsel"},
    /* TXT_SPAN_PROGRESS */
    {L"Sunlight over {0} h: {1} %", L"Luz solar en {0} h: {1} %", L"Ensoleillement sur {0} h\u00a0: {1} %",
     L"Sonnenlicht \u00fcber {0} h: {1} %"},
    /* TXT_SPAN_HELP */
    {L"Sunlight {0} \u2013 {1} UTC, {2} h: sunlit {3} \u2026 {4} % \u00b7 Esc drops",
     L"Luz solar {0} \u2013 {1} UTC, {2} h: iluminado {3} \u2026 {4} % \u00b7 Esc descarta",
     L"Ensoleillement {0} \u2013 {1} UTC, {2} h\u00a0: \u00e9clair\u00e9 {3} \u2026 {4} % "
     L"\u00b7 \u00c9chap efface",
     L"Sonnenlicht {0} \u2013 {1} UTC, {2} h: beleuchtet {3} \u2026 {4} % \u00b7 Esc verwirft"},
    /* TXT_SPAN_AT_SAMPLE */
    {L"sunlit {0} %, longest dark {1} h, Earth in view {2} %",
     L"iluminado {0} %, oscuridad m\u00e1s larga {1} h, Tierra visible {2} %",
     L"\u00e9clair\u00e9 {0} %, plus longue obscurit\u00e9 {1} h, Terre visible {2} %",
     L"beleuchtet {0} %, l\u00e4ngste Dunkelheit {1} h, Erde sichtbar {2} %"},
    /* TXT_FIGURE_SUNLIT */
    {L"Sunlit (%)", L"Iluminado (%)", L"\u00c9clair\u00e9 (%)", L"Beleuchtet (%)"},
    /* TXT_ACC_SUB_EARTH */
    {L"sub-Earth point {0}", L"punto subterrestre {0}", L"point subterrestre {0}", L"subterrestrischer Punkt {0}"},
    /* TXT_SPAN_REVERSED */
    {L"Nothing pasted: the span ends before it starts", L"No se peg\u00f3 nada: el intervalo termina antes de empezar",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: la p\u00e9riode finit avant de commencer",
     L"Nichts eingef\u00fcgt: Der Zeitraum endet, bevor er beginnt"},
    /* TXT_SPAN_TOO_SHORT */
    {L"Nothing pasted: the span is shorter than 1 hour", L"No se peg\u00f3 nada: el intervalo dura menos de 1 hora",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: la p\u00e9riode dure moins d\u20191 heure",
     L"Nichts eingef\u00fcgt: Der Zeitraum ist k\u00fcrzer als 1 Stunde"},
    /* TXT_SPAN_TOO_LONG */
    {L"Nothing pasted: the span is longer than 19 years",
     L"No se peg\u00f3 nada: el intervalo dura m\u00e1s de 19 a\u00f1os",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: la p\u00e9riode d\u00e9passe 19 ans",
     L"Nichts eingef\u00fcgt: Der Zeitraum ist l\u00e4nger als 19 Jahre"},
    /* TXT_SPAN_NO_THREAD */
    {L"Nothing pasted: no thread could be started for the span",
     L"No se peg\u00f3 nada: no se pudo iniciar un hilo para el intervalo",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: aucun fil d\u2019ex\u00e9cution n\u2019a pu d\u00e9marrer pour la "
     L"p\u00e9riode",
     L"Nichts eingef\u00fcgt: F\u00fcr den Zeitraum lie\u00df sich kein Thread starten"},
    /* TXT_SPAN_NO_MEMORY */
    {L"Nothing pasted: not enough memory for the span",
     L"No se peg\u00f3 nada: no hay memoria suficiente para el intervalo",
     L"Rien n\u2019a \u00e9t\u00e9 coll\u00e9\u00a0: pas assez de m\u00e9moire pour la p\u00e9riode",
     L"Nichts eingef\u00fcgt: Nicht genug Speicher f\u00fcr den Zeitraum"},
    /* TXT_STATUS_SPAN */
    {L"lit {0} %, longest dark {1} h, Earth {2} %", L"luz {0} %, noche m\u00e1s larga {1} h, Tierra {2} %",
     L"\u00e9clair\u00e9 {0} %, plus longue nuit {1} h, Terre {2} %",
     L"Licht {0} %, l\u00e4ngste Nacht {1} h, Erde {2} %"},
    /* TXT_ACC_SPAN */
    {L"sunlight {0} to {1} UTC, {2} hours: sunlit {3} to {4} %",
     L"luz solar del {0} al {1} UTC, {2} horas: iluminado del {3} al {4} %",
     L"ensoleillement du {0} au {1} UTC, {2} heures\u00a0: \u00e9clair\u00e9 de {3} \u00e0 {4} %",
     L"Sonnenlicht {0} bis {1} UTC, {2} Stunden: beleuchtet {3} bis {4} %"},
};

// Indexed like the table's columns, with one region standing for each language: a user with
// Austrian German gets de-DE as well. SelectUiLanguage copies the name into a zeroed buffer of 16
// characters that must end in two zeros, so a name may have at most 14 characters. The five of
// "de-DE" leave eleven zeros behind them.
const wchar_t* const LOCALE_NAMES[4] = {L"en-US", L"es-ES", L"fr-FR", L"de-DE"};

}  // namespace

// Looks the text up by row and column, without copying or formatting. The pointer leads to a
// string literal: it stays valid for the whole run, must not be freed, and keeps its language when
// UiLanguage changes later. The key is the row number, so the rows have to stand in the order of
// the TextKey values; the key names beside them are comments that the compiler doesn't check. A
// row left out at the end would still compile and give null pointers, while one left out in the
// middle would shift the texts after it.
const wchar_t* LocalizedText(TextKey key)
{
    // Anything outside 0 to 3 falls back to English, so a stray UiLanguage such as -1 or 4 can't
    // read past the four entries of a row. The value is only replaced for this lookup; UiLanguage
    // itself stays as it is.
    const int language = UiLanguage >= 0 && UiLanguage < 4 ? UiLanguage : 0;
    // With UiLanguage 3, TXT_FULL_MAP gives "Vollkarte"; with 1 it gives "Mapa total". Only the
    // column has been checked, so the key must be below TEXT_KEY_COUNT. A translation has to keep
    // the placeholder numbers of its row, since the number and not the position says which value
    // is meant. The letters of TXT_ACC_HEMISPHERES keep the order north, south, east, west in
    // every column: O is west in "NSEO" but east in "NSOW".
    return TEXT_TABLE[key][language];
}

// Reduces the id to its primary language and matches that against the three translated ones
// besides English. The result is from 0 to 3 for every input, so it fits both the text table and
// the locale names without a further check. UiLanguage is not touched here: SelectUiLanguage
// passes in the user's display language and stores what comes back.
int UiLanguageForLanguageId(std::uint32_t language_id)
{
    // The low ten bits of a Windows language id hold the primary language, and the bits above them
    // the regional variant. Masking with 0x3FF drops the variant, so one case covers all regions
    // of a language: 0x0C07, German in Austria, becomes 0x07 and gives 3. Comparing the whole id
    // would need a case for each region.
    switch (language_id & 0x3FFu) {
    // Germany's 0x0407 and Switzerland's 0x0807 both arrive here as 0x07. The 3 is the last column
    // of the text table and the index of "de-DE".
    case 0x07: return 3;  // LANG_GERMAN
    // Mexico's 0x080A, for example, is masked to 0x0A and gets the Spanish column, though its
    // locale name will then be "es-ES".
    case 0x0A: return 1;  // LANG_SPANISH
    // Canadian French, 0x0C0C, is masked to 0x0C and lands here; the upper 0x0C00 is the region
    // and plays no part.
    case 0x0C: return 2;  // LANG_FRENCH
    // English needs no case of its own: 0x0409 is masked to 0x09 and ends here. So does every
    // language without a column, such as Italian with 0x0410, which becomes 0x10. A newly
    // translated language therefore stays English until it gets a case above.
    default: return 0;
    }
}

// Gives the locale name that belongs to a language index, as a pointer to a literal that is never
// null and needs no freeing. SelectUiLanguage uses the one name twice, for the thread's list of
// preferred languages and, converted to an identifier, for the thread's UI language, so the two
// settings name the same locale.
const wchar_t* UiLocaleName(int language)
{
    // The same fallback as in LocalizedText, and it has to stay the same: an index out of range
    // then gives English texts together with "en-US", not one language for the program's texts and
    // another for the platform's. Index 2 gives "fr-FR"; 4 gives "en-US".
    return LOCALE_NAMES[language >= 0 && language < 4 ? language : 0];
}
