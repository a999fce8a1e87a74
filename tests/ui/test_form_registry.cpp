#include "../masterdata/operator_input.h"
#include "test_support.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `inside` while `dialog` is shown modally (exec), then closes the dialog.
void whileModal(QDialog &dialog, const std::function<void()> &inside)
{
    QTimer::singleShot(0, &dialog, [&] {
        inside();
        dialog.reject();
    });
    dialog.exec();
}

class RegistryModal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::FormRegistry::instance().add(QStringLiteral("TfrmTestOpened"), [] {
            auto *w = new QWidget();
            auto *text = new QLineEdit(w);
            text->setObjectName(QStringLiteral("text"));
            (new QVBoxLayout(w))->addWidget(text);
            return w;
        });
    }
    void TearDown() override
    {
        ui::FormRegistry::instance().remove(QStringLiteral("TfrmTestOpened"));
        QApplication::processEvents();
    }
};

} // namespace

// A form opened from a modal window is shown as a modeless child of it: the operator types into
// both, the modal window stays the modal one, and closing the form gives nothing back that was
// taken. This holds whether the form was hidden or already shown behind the modal window, and
// from an ordinary window the form opens on its own again.
TEST_F(RegistryModal, AFormOpenedFromAModalWindowTakesInputAndSoDoesTheModalWindow)
{
    using testing_support::operatorType;
    auto &registry = ui::FormRegistry::instance();
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "shown before" : "hidden before");
        QWidget *form = registry.get(QStringLiteral("TfrmTestOpened"));
        ASSERT_NE(form, nullptr);
        auto *formText = form->findChild<QLineEdit *>(QStringLiteral("text"));
        formText->clear();
        if (shownBefore)
            registry.show(QStringLiteral("TfrmTestOpened"));
        else
            form->hide();
        QDialog picker;
        picker.setWindowTitle(QStringLiteral("picker"));
        auto *pickerText = new QLineEdit(&picker);
        (new QVBoxLayout(&picker))->addWidget(pickerText);
        bool ran = false;
        whileModal(picker, [&] {
            ran = true;
            ASSERT_EQ(QApplication::activeModalWidget(), &picker);
            EXPECT_EQ(registry.show(QStringLiteral("TfrmTestOpened")), form);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->windowModality(), Qt::NonModal);
            EXPECT_EQ(QApplication::activeModalWidget(), &picker);

            operatorType(formText, QStringLiteral("ab"));
            EXPECT_EQ(formText->text(), QStringLiteral("ab"));
            operatorType(pickerText, QStringLiteral("cd"));
            EXPECT_EQ(pickerText->text(), QStringLiteral("cd"));

            // Opened again while it is up: the same window, with what was typed in it.
            registry.show(QStringLiteral("TfrmTestOpened"));
            EXPECT_EQ(formText->text(), QStringLiteral("ab"));
            operatorType(formText, QStringLiteral("e"));
            EXPECT_EQ(formText->text(), QStringLiteral("abe"));

            form->close();
            QApplication::processEvents();
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &picker);
            operatorType(pickerText, QStringLiteral("f"));
            EXPECT_EQ(pickerText->text(), QStringLiteral("cdf"));
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        // From an ordinary window it opens on its own.
        registry.show(QStringLiteral("TfrmTestOpened"));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowModality(), Qt::NonModal);
        ASSERT_NE(form->windowHandle(), nullptr);
        EXPECT_EQ(form->windowHandle()->transientParent(), nullptr);
        form->close();
    }
}
