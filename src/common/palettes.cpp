#include "common/palettes.h"

namespace {

// clang-format off
enum : char {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE,
};

// Only the four greys, for a grey-scale display: text in light grey or white on black, black
// or dark grey on light grey, the menu's closed items and the passive fields dark grey.
const Pair bw[SIZE] = {
    {LIGHTGRAY, BLACK},        //  0 основной экран
    {LIGHTGRAY, BLACK},        //  1 меню = пассивный текст
    {BLACK, LIGHTGRAY},        //  2 меню = активный текст
    {DARKGRAY, LIGHTGRAY},     //  3 меню = закрытый текст
    {WHITE, BLACK},            //  4 меню = рамка
    {WHITE, BLACK},            //  5 меню = титул
    {BLACK, LIGHTGRAY},        //  6 меню = подпись
    {DARKGRAY, BLACK},         //  7 цвет и фон тени
    {WHITE, BLACK},            //  8 горячие ключи
    {LIGHTGRAY, BLACK},        //  9 название горячего ключа
    {BLACK, LIGHTGRAY},        // 10 вводная строка и рамка
    {BLACK, LIGHTGRAY},        // 11 надпись replace/insert
    {WHITE, BLACK},            // 12 цвет  нестрогого предупреждения
    {BLACK, LIGHTGRAY},        // 13 цвет строгого предупреждения
    {WHITE, BLACK},            // 14 ввод файла: основной цвет
    {LIGHTGRAY, BLACK},        // 15 ввод файла : указатель
    {WHITE, BLACK},            // 16 ввод файла : имя файла
    {LIGHTGRAY, BLACK},        // 17 dir : основной цвет
    {WHITE, BLACK},            // 18 dir : титул
    {BLACK, LIGHTGRAY},        // 19 dir : подпись
    {BLACK, LIGHTGRAY},        // 20 dir : выбранный файл
    {BLACK, LIGHTGRAY},        // 21 test : запись invalid
    {WHITE, BLACK},            // 22 info : титул
    {LIGHTGRAY, BLACK},        // 23 info : текст
    {BLACK, LIGHTGRAY},        // 24 редактор : осн. цвет + рамка
    {BLACK, LIGHTGRAY},        // 25 редактор : титул
    {BLACK, LIGHTGRAY},        // 26 редактор : символы
    {WHITE, BLACK},            // 27 редактор : блок
    {LIGHTGRAY, BLACK},        // 28 help : рамка
    {WHITE, BLACK},            // 29 help : титул
    {LIGHTGRAY, BLACK},        // 30 selector : цвет, фон, рамка
    {WHITE, BLACK},            // 31 selector : титул, подпись
    {LIGHTGRAY, BLACK},        // 32 selector : подписи на экране
    {BLACK, LIGHTGRAY},        // 33 selector : активное поле
    {DARKGRAY, LIGHTGRAY},     // 34 selector : пассивное поле
    {WHITE, BLACK},            // 35 selector : выбранное поле
    {BLACK, LIGHTGRAY},        // 36 Process : заголовок
    {WHITE, BLACK},            // 37 Process : подпись
    {BLACK, LIGHTGRAY},        // 38 Process : поле, рамка, текст
    {BLACK, LIGHTGRAY},        // 39 Diff : поле, рамка, текст
};

// For a monochrome display, which shows of an attribute only its intensity, an underline (blue
// on black) and inverse (black on light grey): normal light grey, bright white, bright
// underlined light blue and inverse, and nothing that such a display hides (black on black)
// but the shadow. On a colour display every text stays at 3:1 or more.
const Pair mono[SIZE] = {
    {LIGHTGRAY, BLACK},        //  0 основной экран
    {WHITE, BLACK},            //  1 меню = пассивный текст
    {BLACK, LIGHTGRAY},        //  2 меню = активный текст
    {LIGHTGRAY, BLACK},        //  3 меню = закрытый текст
    {WHITE, BLACK},            //  4 меню = рамка
    {WHITE, BLACK},            //  5 меню = титул
    {LIGHTBLUE, BLACK},        //  6 меню = подпись
    {DARKGRAY, BLACK},         //  7 цвет и фон тени
    {WHITE, BLACK},            //  8 горячие ключи
    {LIGHTGRAY, BLACK},        //  9 название горячего ключа
    {BLACK, LIGHTGRAY},        // 10 вводная строка и рамка
    {BLACK, LIGHTGRAY},        // 11 надпись replace/insert
    {LIGHTBLUE, BLACK},        // 12 цвет  нестрогого предупреждения
    {BLACK, LIGHTGRAY},        // 13 цвет строгого предупреждения
    {WHITE, BLACK},            // 14 ввод файла: основной цвет
    {LIGHTGRAY, BLACK},        // 15 ввод файла : указатель
    {LIGHTBLUE, BLACK},        // 16 ввод файла : имя файла
    {LIGHTGRAY, BLACK},        // 17 dir : основной цвет
    {WHITE, BLACK},            // 18 dir : титул
    {LIGHTBLUE, BLACK},        // 19 dir : подпись
    {BLACK, LIGHTGRAY},        // 20 dir : выбранный файл
    {BLACK, LIGHTGRAY},        // 21 test : запись invalid
    {WHITE, BLACK},            // 22 info : титул
    {LIGHTGRAY, BLACK},        // 23 info : текст
    {LIGHTGRAY, BLACK},        // 24 редактор : осн. цвет + рамка
    {WHITE, BLACK},            // 25 редактор : титул
    {LIGHTGRAY, BLACK},        // 26 редактор : символы
    {BLACK, LIGHTGRAY},        // 27 редактор : блок
    {LIGHTGRAY, BLACK},        // 28 help : рамка
    {WHITE, BLACK},            // 29 help : титул
    {LIGHTGRAY, BLACK},        // 30 selector : цвет, фон, рамка
    {WHITE, BLACK},            // 31 selector : титул, подпись
    {LIGHTGRAY, BLACK},        // 32 selector : подписи на экране
    {BLACK, LIGHTGRAY},        // 33 selector : активное поле
    {LIGHTBLUE, BLACK},        // 34 selector : пассивное поле
    {WHITE, BLACK},            // 35 selector : выбранное поле
    {BLACK, LIGHTGRAY},        // 36 Process : заголовок
    {LIGHTBLUE, BLACK},        // 37 Process : подпись
    {BLACK, LIGHTGRAY},        // 38 Process : поле, рамка, текст
    {BLACK, LIGHTGRAY},        // 39 Diff : поле, рамка, текст
};

// High contrast: every text at a WCAG 2 contrast of 7:1 or more, on black, light grey, cyan
// and red, with yellow titles; entries that the built-in palette tells apart in one window
// stay apart.
const Pair high_contrast[SIZE] = {
    {LIGHTGRAY, BLUE},         //  0 основной экран
    {WHITE, BLACK},            //  1 меню = пассивный текст
    {BLACK, LIGHTGRAY},        //  2 меню = активный текст
    {LIGHTGRAY, BLACK},        //  3 меню = закрытый текст
    {YELLOW, BLACK},           //  4 меню = рамка
    {YELLOW, BLACK},           //  5 меню = титул
    {BLACK, CYAN},             //  6 меню = подпись
    {LIGHTGRAY, BLACK},        //  7 цвет и фон тени
    {YELLOW, BLACK},           //  8 горячие ключи
    {WHITE, BLACK},            //  9 название горячего ключа
    {BLACK, LIGHTGRAY},        // 10 вводная строка и рамка
    {BLACK, CYAN},             // 11 надпись replace/insert
    {BLACK, CYAN},             // 12 цвет  нестрогого предупреждения
    {WHITE, RED},              // 13 цвет строгого предупреждения
    {YELLOW, BLACK},           // 14 ввод файла: основной цвет
    {WHITE, BLACK},            // 15 ввод файла : указатель
    {LIGHTCYAN, BLACK},        // 16 ввод файла : имя файла
    {WHITE, BLACK},            // 17 dir : основной цвет
    {YELLOW, BLACK},           // 18 dir : титул
    {BLACK, CYAN},             // 19 dir : подпись
    {BLACK, LIGHTGRAY},        // 20 dir : выбранный файл
    {WHITE, RED},              // 21 test : запись invalid
    {YELLOW, BLACK},           // 22 info : титул
    {WHITE, BLACK},            // 23 info : текст
    {BLACK, LIGHTGRAY},        // 24 редактор : осн. цвет + рамка
    {BLACK, LIGHTGRAY},        // 25 редактор : титул
    {BLACK, LIGHTGRAY},        // 26 редактор : символы
    {WHITE, BLACK},            // 27 редактор : блок
    {WHITE, BLACK},            // 28 help : рамка
    {YELLOW, BLACK},           // 29 help : титул
    {YELLOW, BLACK},           // 30 selector : цвет, фон, рамка
    {YELLOW, BLACK},           // 31 selector : титул, подпись
    {WHITE, BLACK},            // 32 selector : подписи на экране
    {BLACK, CYAN},             // 33 selector : активное поле
    {LIGHTGRAY, BLACK},        // 34 selector : пассивное поле
    {BLACK, LIGHTGRAY},        // 35 selector : выбранное поле
    {WHITE, RED},              // 36 Process : заголовок
    {BLACK, CYAN},             // 37 Process : подпись
    {BLACK, LIGHTGRAY},        // 38 Process : поле, рамка, текст
    {BLACK, LIGHTGRAY},        // 39 Diff : поле, рамка, текст
};

// For every eye: every text at 4.5:1 or more with normal vision and as protanopia,
// deuteranopia and tritanopia see it (on blue, light grey, cyan, green and red); the mild
// warning on cyan and the strict one on red, apart from the blue of the ordinary text and from
// each other for all of them.
const Pair safe[SIZE] = {
    {LIGHTGRAY, BLUE},         //  0 основной экран
    {WHITE, BLUE},             //  1 меню = пассивный текст
    {BLACK, LIGHTGRAY},        //  2 меню = активный текст
    {LIGHTCYAN, BLUE},         //  3 меню = закрытый текст
    {YELLOW, BLUE},            //  4 меню = рамка
    {YELLOW, BLUE},            //  5 меню = титул
    {BLACK, GREEN},            //  6 меню = подпись
    {LIGHTGRAY, BLACK},        //  7 цвет и фон тени
    {LIGHTCYAN, BLUE},         //  8 горячие ключи
    {YELLOW, BLUE},            //  9 название горячего ключа
    {BLACK, LIGHTGRAY},        // 10 вводная строка и рамка
    {BLACK, CYAN},             // 11 надпись replace/insert
    {BLACK, CYAN},             // 12 цвет  нестрогого предупреждения
    {WHITE, RED},              // 13 цвет строгого предупреждения
    {YELLOW, BLUE},            // 14 ввод файла: основной цвет
    {WHITE, BLUE},             // 15 ввод файла : указатель
    {LIGHTCYAN, BLUE},         // 16 ввод файла : имя файла
    {WHITE, BLUE},             // 17 dir : основной цвет
    {YELLOW, BLUE},            // 18 dir : титул
    {BLACK, LIGHTGRAY},        // 19 dir : подпись
    {BLACK, LIGHTGRAY},        // 20 dir : выбранный файл
    {WHITE, RED},              // 21 test : запись invalid
    {WHITE, RED},              // 22 info : титул
    {WHITE, BLUE},             // 23 info : текст
    {BLACK, LIGHTGRAY},        // 24 редактор : осн. цвет + рамка
    {BLACK, LIGHTGRAY},        // 25 редактор : титул
    {BLACK, LIGHTGRAY},        // 26 редактор : символы
    {WHITE, BLUE},             // 27 редактор : блок
    {WHITE, BLUE},             // 28 help : рамка
    {YELLOW, BLUE},            // 29 help : титул
    {YELLOW, BLUE},            // 30 selector : цвет, фон, рамка
    {YELLOW, BLUE},            // 31 selector : титул, подпись
    {WHITE, BLUE},             // 32 selector : подписи на экране
    {YELLOW, RED},             // 33 selector : активное поле
    {BLACK, LIGHTGRAY},        // 34 selector : пассивное поле
    {BLACK, GREEN},            // 35 selector : выбранное поле
    {WHITE, RED},              // 36 Process : заголовок
    {BLACK, CYAN},             // 37 Process : подпись
    {BLACK, LIGHTGRAY},        // 38 Process : поле, рамка, текст
    {BLACK, LIGHTGRAY},        // 39 Diff : поле, рамка, текст
};
// clang-format on
}  // namespace

const Palette Palettes[kPalettes] = {
    {"builtin", "the built-in palette, which vegu-colour and VEGU show without a vegu.col", nullptr},
    {"bw", "black, light grey, white and dark grey only, for grey-scale displays", bw},
    {"mono", "readable on a monochrome display, which keeps intensity, underline and inverse", mono},
    {"contrast", "every text at a contrast of 7:1 or more, each entry apart from its neighbours", high_contrast},
    {"safe", "every text at 4.5:1 or more for protan, deutan and tritan eyes too, warnings apart", safe},
};

const Palette *PaletteNamed(std::string_view name) {
    for (const Palette &p : Palettes)
        if (name == p.name) return &p;
    return nullptr;
}

void UsePalette(const Palette &p) {
    if (!p.pairs) {
        ResetColours();
        return;
    }
    for (int i = 0; i < SIZE; ++i) {
        CM[i] = p.pairs[i].col;
        GM[i] = p.pairs[i].gnd;
    }
}
