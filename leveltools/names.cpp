// The level names: see names.h.
#include "names.h"

#include "random.h"

namespace gen {

namespace {

// Makes a level's name from two word lists, so that a seed leads to the same name as long as the
// lists and the marks in taken are the same. The pairs are numbered noun by noun within each
// adjective; pickName turns a seed into such a number, steps past the taken ones and has nameAt
// spell it out. Adding, removing or reordering words changes which names existing seeds get.
const char *const ADJECTIVES[] = {
    "Csendes",      "Poros",   "Rejtett",   "Kanyargós",  "Szűk",        "Hosszú",  "Régi",      "Hűvös",   "Sötét",
    "Titkos",       "Ferde",   "Kopott",    "Zegzugos",   "Elfeledett",  "Néma",    "Álmos",     "Fényes",  "Dohos",
    "Tágas",        "Apró",    "Keskeny",   "Rozsdás",    "Tekervényes", "Ravasz",  "Furfangos", "Makacs",  "Lépcsős",
    "Kacskaringós", "Deres",   "Nyirkos",   "Hideg",      "Langyos",     "Szeles",  "Huzatos",   "Napos",   "Árnyas",
    "Mély",         "Kerek",   "Szögletes", "Girbegurba", "Csorba",      "Ódon",    "Piros",     "Kék",     "Zöld",
    "Sárga",        "Fehér",   "Szürke",    "Barna",      "Zajos",       "Zsúfolt", "Csalóka",   "Trükkös", "Cseles",
    "Szeszélyes",   "Békés",   "Alsó",      "Felső",      "Belső",       "Külső",   "Hátsó",     "Északi",  "Déli",
    "Keleti",       "Nyugati", "Téli",      "Nyári",      "Őszi",        "Tavaszi", "Esti",      "Hajnali", "Éjféli",
};
const char *const NOUNS[] = {
    "pince",      "padlás",   "kamra",   "folyosó", "udvar",  "raktár",    "műhely",    "csűr",
    "istálló",    "pajta",    "terem",   "zug",     "sarok",  "átjáró",    "tornác",    "verem",
    "sikátor",    "rakpart",  "hangár",  "dokk",    "kikötő", "malom",     "akna",      "tárna",
    "csarnok",    "fészer",   "présház", "magtár",  "garázs", "lépcsőház", "kazánház",  "mosókonyha",
    "labirintus", "kapualj",  "bástya",  "torony",  "kúria",  "tanya",     "major",     "kocsiszín",
    "szertár",    "levéltár", "rakodó",  "állomás", "tároló", "lerakat",   "éléskamra", "borospince",
};
const int32_t ADJECTIVE_COUNT = (int32_t)(sizeof ADJECTIVES / sizeof ADJECTIVES[0]);
const int32_t NOUN_COUNT = (int32_t)(sizeof NOUNS / sizeof NOUNS[0]);

} // namespace

// With 72 adjectives and 48 nouns this is 3456, the size pickName gives the taken marks.
int32_t nameCount() {
    return ADJECTIVE_COUNT * NOUN_COUNT;
}

// The index must lie in [0, nameCount()). Index 50 is 50 / 48 = 1 and 50 % 48 = 2, so "Poros
// kamra".
std::string nameAt(int32_t index) {
    return std::string(ADJECTIVES[index / NOUN_COUNT]) + " " + NOUNS[index % NOUN_COUNT];
}

std::string pickName(uint64_t seed, std::vector<uint8_t> *taken) {
    // An empty vector becomes all free here, while marks from earlier calls stay, so one vector
    // serves a whole run of names.
    taken->resize(nameCount(), 0);
    // Adjective and noun each from the seed, so that neighbouring seeds share neither.
    uint64_t h = mixBits(seed ^ 0x4c61646f72697821ull);
    int32_t index = (int32_t)(h % (uint64_t)ADJECTIVE_COUNT) * NOUN_COUNT + (int32_t)((h >> 32) % (uint64_t)NOUN_COUNT);
    // Wraps from the last pair to the first; at least one name must still be free for the search
    // to end.
    while ((*taken)[index]) {
        index = (index + 1) % nameCount();
    }
    (*taken)[index] = 1;
    return nameAt(index);
}

} // namespace gen
