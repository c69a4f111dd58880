// Qt's own texts in Russian once the program's translations are installed: a line edit's context
// menu and the standard buttons.
#include "app/qttranslations.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

// Installs the translations on the running application first, then builds the widgets and compares
// the captions they were given, with order and mnemonic ampersands included.
TEST(QtTranslations, ContextMenuAndStandardButtonsAreRussian)
{
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm";
    // A machine without the catalogue skips the test, so only a failed installation or a wrong
    // text counts as a failure.
    if (!QFile::exists(file))
        GTEST_SKIP() << "Qt's Russian translations are not installed (" << file.toStdString()
                     << "; Debian package qt6-translations-l10n, see scripts/setup)";
    ASSERT_TRUE(vessar::app::InstallQtTranslations(*QCoreApplication::instance()));

    QLineEdit edit(QStringLiteral("текст"));
    // The caller owns the returned menu; declared after the edit, it is destroyed before it.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    // Separators carry no caption, and a shortcut follows a tab: "&Вырезать\tCtrl+X" is compared
    // as "&Вырезать".
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    EXPECT_EQ(items, QStringList({"&Отменить действие", "&Повторить действие", "&Вырезать", "&Копировать",
                                  "В&ставить", "Удалить", "Выделить всё"}));

    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Отмена");
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), "&Да");
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text(), "&Нет");
}
