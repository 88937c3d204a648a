// A project of real-shaped Pascal units for the search benches: long and short units with
// classes, routines, comments and strings in German (umlauts), every fifth unit in code page
// 1252 with CR LF, some UTF-8 ones with CR LF, a few with a UTF-8 mark. Deterministic.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace benchcorpus {

// A small fixed generator, so that every run writes the same project.
struct Rng {
    // The whole generator state; each Next shifts it three times, so the same seed gives the same
    // sequence on every run.
    uint64_t s;
    // Seed 0 starts the state at 1 rather than 0; a zero state would stay zero through the shifts
    // in Next and yield only zeros.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Returns bits 16 to 47 of the 64-bit state, not its low word.
        return static_cast<uint32_t>(s >> 16);
    }
    // A value in 0..n-1 by remainder; n must be positive, since 0 would divide by zero. Below(12)
    // == 0 holds for about one draw in twelve.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // Taking the array by reference makes N its element count, e.g. 10 for kComments, so Pick
    // draws one entry with Below(N).
    template <size_t N>
    const char* Pick(const char* const (&a)[N]) { return a[Below(static_cast<int>(N))]; }
};

// The umlauts here and in the tables below are two-byte UTF-8 sequences led by 0xC3, which
// ToCp1252CrLf turns into single bytes.
inline const char* const kComments[] = {
    "// Liste prüfen, bevor ein Eintrag hinzugefügt wird",
    "{ Überträgt die Daten in den Puffer und gibt die Anzahl zurück }",
    "// TODO: Fehlerbehandlung für ungültige Einträge ergänzen",
    "(* Die Schleife läuft über alle Elemente *)",
    "{ Berechnet die Prüfsumme über den gesamten Block }",
    "// Änderungen werden erst beim Speichern übernommen",
    "{$IFDEF DEBUG} // nur für Testläufe {$ENDIF}",
    "// Rückgabewert: True, wenn alles geklappt hat",
    "{ Wird vom Hauptformular aufgerufen }",
    "// see the notes in the project's read-me",
};

// Lines with the benches' umlaut word, whole and inside other words.
inline const char* const kSizeLines[] = {
    "  // Größe der Liste prüfen", "  { Die GRÖßE des Puffers ist fest }", "  // Größen in Bytes, nicht in Zeichen",
    "  // Hier wird die Fenstergröße angepasst", "  Result := Item.Größe + 1;", "  WriteLn('Größe: ', Item.Size);",
};

inline const char* const kStrings[] = {
    "'Fehler beim Öffnen der Datei %s'", "'Der Wert überschreitet das Maximum'",
    "'Bitte wählen Sie einen Eintrag aus'", "'Ungültiger Wert: %d'", "'Verbindung wird hergestellt...'",
    "'Übertragung abgeschlossen'", "'Keine Einträge gefunden'",
};

inline const char* const kTypes[] = {"Integer", "string", "Boolean", "Double", "Int64", "TStringList", "Cardinal"};
inline const char* const kNames[] = {"Value", "Index", "Count", "Name", "Items", "Buffer", "Total", "Offset",
                                     "Limit", "Status", "Owner", "Caption", "Position", "Handle"};

// One unit of roughly `target` bytes (UTF-8, LF). Every unit holds "counter", whole and
// inside other words; "torrent" is on about one line in twenty, the umlaut word on one in
// sixty.
inline std::string MakeUnit(int n, size_t target, Rng& r) {
    const std::string id = std::to_string(n);
    std::string s;
    // Routines are appended until the size reaches target, so the text runs past it by up to one
    // routine plus the trailer; the extra 4096 leaves room for that overshoot.
    s.reserve(target + 4096);
    s += "unit Modul" + id + ";\n\n{ Modul " + id + ": Verwaltung der Einträge }\n\n";
    s += "{$MODE DELPHI}{$H+}\n\ninterface\n\nuses\n  SysUtils, Classes, Contnrs, Math;\n\n";
    s += "const\n  MaxAnzahl = " + std::to_string(1000 + n % 97) + ";\n  Kennung = 'Modul" + id + "';\n\n";
    s += "type\n  TItem" + id + " = class(TObject)\n  private\n";
    // Six fields, each name and type drawn on its own from the tables.
    for (int f = 0; f < 6; ++f) s += std::string("    F") + r.Pick(kNames) + ": " + r.Pick(kTypes) + ";\n";
    s += "    FCounter: Integer;\n  public\n    constructor Create;\n    destructor Destroy; override;\n";
    s += "    procedure IncCounter;\n    property Counter: Integer read FCounter;\n  end;\n\nimplementation\n\n";
    s += "constructor TItem" + id + ".Create;\nbegin\n  inherited Create;\n  FCounter := 0;\nend;\n\n";
    s += "destructor TItem" + id + ".Destroy;\nbegin\n  inherited Destroy;\nend;\n\n";
    s += "procedure TItem" + id + ".IncCounter;\nbegin\n  Inc(FCounter); // counter of passes\nend;\n\n";
    // k numbers the routines, so a name drawn twice from kNames still gives distinct routines,
    // e.g. Value3 and Value7.
    int k = 0;
    while (s.size() < target) {
        const std::string name = std::string(r.Pick(kNames)) + std::to_string(k++);
        const std::string v = r.Pick(kNames);
        s += r.Pick(kComments);
        s += "\n";
        // One routine in three is a function, the rest are procedures.
        if (r.Below(3) == 0) {
            s += "function Berechne" + name + "(const AListe: TStrings; AIndex: Integer): Integer;\n";
        } else {
            s += "procedure Verarbeite" + name + "(Sender: TObject; var AText: string);\n";
        }
        s += "var\n  i, L" + v + ": Integer;\n  Zeile: string;\nbegin\n  L" + v + " := 0;\n";
        // Each routine gets 4 to 15 body statements.
        const int body = 4 + r.Below(12);
        for (int b = 0; b < body; ++b) {
            // pick in 0..99 chooses by percentage bands: 0..5 the TorrentList line, 6..9 the
            // Torrent format, 10..11 Inc(counter), 12 the counters line, 13..15 an umlaut-word
            // line, and the wider bands filler code.
            const int pick = r.Below(100);
            if (pick < 6) {
                s += "  TorrentList.Add(Zeile); // torrent\n";
            } else if (pick < 10) {
                s += "  Zeile := Format('Torrent %s', [torrent.Name]);\n";
            } else if (pick < 12) {
                s += "  Inc(counter);\n";
            } else if (pick < 13) {
                s += "  AText := Format('%s: %d', [Kennung, FCounterValue]); // counters\n";
            } else if (pick < 16) {
                s += std::string(r.Pick(kSizeLines)) + "\n";
            } else if (pick < 25) {
                s += "  if Length(AText) > MaxAnzahl then\n    raise Exception.CreateFmt(" +
                     std::string(r.Pick(kStrings)) + ", [AText]);\n";
            } else if (pick < 40) {
                s += "  for i := 0 to High(FItems) do\n  begin\n    Inc(L" + v + ");\n    Zeile := IntToStr(i) + ' ' + " +
                     std::string(r.Pick(kStrings)) + ";\n  end;\n";
            } else if (pick < 50) {
                s += "  case Status of\n    0: Zeile := 'leer';\n    1: Zeile := 'voll';\n  else\n    Zeile := '';\n  end;\n";
            } else if (pick < 60) {
                s += "  " + std::string(r.Pick(kComments)) + "\n";
            } else if (pick < 70) {
                s += "  Result := F" + v + " + L" + v + " * " + std::to_string(r.Below(1000)) + ";\n";
            } else if (pick < 85) {
                s += "  if Assigned(FOwner) and (FOwner.Count > 0) then\n    FOwner.Delete(0);\n";
            } else {
                s += "  Zeile := StringOfChar(' ', L" + v + " mod 8) + Trim(AText);\n";
            }
        }
        s += "end;\n\n";
    }
    s += "initialization\n  // Zähler beim Start auf null\nfinalization\nend.\n";
    return s;
}

inline std::string ToCp1252CrLf(const std::string& utf8) {
    std::string out;
    // Each LF gains one CR byte; size/20 reserves for lines of about twenty bytes, and the string
    // grows past that when needed.
    out.reserve(utf8.size() + utf8.size() / 20);
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            out += "\r\n";
        } else if (c == 0xC3 && i + 1 < utf8.size()) {  // the Latin-1 letters used above
            out += static_cast<char>(0xC0 + (static_cast<unsigned char>(utf8[++i]) - 0x80));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string WithCrLf(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 20);
    for (char c : s) {
        // CR goes in before each LF, so LF becomes CR LF.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Writes `units` units into dir; returns the file names, bytes gets the total size.
inline std::vector<std::string> WriteProject(const std::string& dir, int units, size_t& bytes) {
    // Fixed seed 31 and one generator shared by all units: each unit's size and content depend on
    // every draw before it, so adding or removing a draw changes every later unit.
    Rng r(31);
    std::vector<std::string> files;
    bytes = 0;
    for (int i = 0; i < units; ++i) {
        // Most units 8..32 KB, one in twelve a long one of 70..170 KB.
        const size_t target = r.Below(12) == 0 ? 70000 + r.Below(100000) : 8000 + r.Below(24000);
        std::string text = MakeUnit(i, target, r);
        // Checked in this order, so unit 10 is code page 1252 although 10 % 7 == 3; units 3 and 17
        // get CR LF, units 1 and 98 the UTF-8 mark, and the mark goes only on units still in UTF-8
        // with LF.
        if (i % 5 == 0) text = ToCp1252CrLf(text);
        else if (i % 7 == 3) text = WithCrLf(text);
        else if (i % 97 == 1) text = "\xEF\xBB\xBF" + text;
        const std::string f = dir + "/modul" + std::to_string(i) + ".pas";
        // Binary mode keeps CR LF and the 1252 bytes as built; the temporary stream is closed at
        // the end of this statement.
        std::ofstream(f, std::ios::binary) << text;
        // bytes counts the text after conversion, added CRs and the mark included.
        bytes += text.size();
        files.push_back(f);
    }
    return files;
}

}  // namespace benchcorpus
