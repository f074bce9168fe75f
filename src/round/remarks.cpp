/*
 * Draws a remark, picked at random from a fixed list, into the line of the status panel below the
 * target's name. runRound calls showRemark when the crosshair stands in the remark box, provided
 * that comments are switched on and none was made since the figure was placed. placeTarget clears
 * the line again when it moves the figure.
 */
#include <array>
#include <string_view>

#include "program/program.h"
#include "round/procedures.h"
#include "ui/text.h"

namespace brazzel {

namespace {

// What a figure says when the crosshair rests on it, each on one line of big letters.
constexpr std::array<std::string_view, 59> kRemarks = {
    "SCHEISSE !!",
    "LASS MICH IN RUHE, ICH BIN SCHLECHT GELAUNT.",
    "WEISST DU DENN, WIE MAN SO EIN DING ABFEUERT ?",
    "BITTE NICHT -SCHLUCHTZ-",
    "EY, DU. NIMM GEFAELLIGST DIE KNARRE WEG ! SONST ...",
    "SCHEISS, EHM ICH MEINE SCHIESS DOCH !!",
    "TRIFFST MICH JA DOCH NICHT.",
    "HOER AUF DAMIT, DU KOENTEST NOCH JEMANDEN VERLETZEN.",
    "-FLENN, HEUL-",
    "STECK DAS DING WEG.",
    "PASS AUF, DAS TUT WEH !",
    "PASS AUF, DASS DU NICHT GEGEN GG ART.2 VERSTOESST !",
    "VERZISCH DICH.",
    "-SEUFZ- MACH ES KURZ",
    "STIMMT WAS NICHT ?",
    "HABE ICH DIR SCHON GESAGT, DASS ICH DICH LIEBE ??",
    "ES HAT MICH ENTDECKT! AB DURCH DIE MITTE !!!!",
    "DU WILLST MIT MIR SPIELEN ? WIE LIEB !",
    "IST DAS WIRKLICH  NOETIG ?",
    "ALSO DAS HABE ICH NUN WIRKLICH NICHT VERDIENT !!",
    "HUCH ! WAS IST DENN JETZT LOS ?",
    "ZUM GLUECK BIN ICH GUT VERSICHERT",
    "KOENNEN WIR UNS NICHT FRIEDLICH EINIGEN ?",
    "ICH HABE DAS GEFUEHL, DASS ICH BEOBACHTET WERDE !",
    "DER SIEHT ABER ULKIG AUS !!",
    "ALLES FERTIG MACHEN ZUM ... FLIEHEN !!",
    "ICH KAEMPFE BIS ZUM LETZTEN MANN !",
    "-ZITTER-",
    "HILFE, ICH BIN UMZINGELT !!",
    "FEIND IN SICHT",
    "WIR LEBEN DOCH NICHT MEHR IM MITTELALTER !",
    "DIESE FREUNDLICHKEIT IST UEBERWAELTIGEND !!",
    "TOLL, JEMAND DER DIESELBEN INTERESSEN HAT WIE ICH !",
    "-SCHNARCH- GUTE NACHT !",
    "DU KANNST MIR GAR NICHTS !",
    "WAS HAT DAS DENN ZU BEDEUTEN ?",
    "OH, OH ! DAS SIEHT GAR NICHT GUT AUS !!",
    "NUR WEG HIER !",
    "AUF SO EINE KUNDSCHAFT KANN ICH VERZICHTEN !",
    "EI WEN HABEN WIR DENN DA ??",
    "HOER AUF, DAS KITZELT DOCH",
    "VERFLIXT !!",
    "ZIEH BLOSS LEINE",
    "IST JA RICHTIG GEMUETLICH HIER !",
    "ICH WILL MEINEN ANWALT SPRECHEN !!",
    "BIN GESPANNT, WAS MICH ERWARTET",
    "HI DU DA ...",
    "NICHTS WIE WEG",
    "DAS IST JA ENTSETZLICH !!",
    "UEBERTREIBST DU LANGSAM NICHT EIN BISSCHEN ??",
    "OH! OH! FINSTERE AUSSICHTEN",
    "DIES IST EIN HISTORISCHER AUGENBLICK",
    "DAS WIRST DU NOCH BITTER BEREUEN !!",
    "HILFE !!  DER IRRE IST WIEDER HIER !!",
    "MEINE RACHE WIRD GRAUSAM SEIN !!",
    "ICH GLAUBE, MEINE REISE IST HIER ZU ENDE.",
    "IRGENDWIE ERINNERST DU MICH AN RAMBO",
    "DAS GIBT EINE STARKE STORY",
    "BIST DU BESTECHLICH ??",
};

// The same corner as that of kRemarkLine, {5, 37, 629, 50}: move both together, or clearing the
// line would miss part of the text.
constexpr int kRemarkX = 5, kRemarkY = 37;

}  // namespace

void showRemark(Program& p) {
    GameState& g = p.game;
    // runRound asks for 0 here in each pass, so without this a new remark would be drawn in every
    // pass while the crosshair rests. placeTarget sets it back.
    g.remarkShown = 1;
    g.lastEventTime = p.machine.clock();  // the speaker stays another 3 seconds
    fillBox(p.screen, kRemarkLine, kBackground);
    // An index from 0 to 58; the same remark may come twice running. A list shorter than the
    // declared 59 would leave empty remarks at its end.
    const int n = p.random.below(static_cast<int>(kRemarks.size()));
    draw(p, kRemarks[static_cast<size_t>(n)], kRemarkX, kRemarkY, kStatusColours);
}

}  // namespace brazzel
