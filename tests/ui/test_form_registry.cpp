#include "test_support.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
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
    void SetUp() override { ui::FormRegistry::instance().add(QStringLiteral("TfrmTestOpened"), [] { return new QWidget(); }); }
    void TearDown() override
    {
        ui::FormRegistry::instance().remove(QStringLiteral("TfrmTestOpened"));
        QApplication::processEvents();
    }
};

} // namespace

// A form opened from a modal window comes up modal over it, so it takes input at once; closing
// it gives the modal window back, and the form is modeless again when opened from elsewhere.
// This holds whether the form was hidden or already shown modeless behind the modal window.
TEST_F(RegistryModal, AFormOpenedFromAModalWindowIsModalOverItUntilItCloses)
{
    auto &registry = ui::FormRegistry::instance();
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "shown modeless before" : "hidden before");
        QWidget *form = registry.get(QStringLiteral("TfrmTestOpened"));
        ASSERT_NE(form, nullptr);
        if (shownBefore)
            registry.show(QStringLiteral("TfrmTestOpened"));
        else
            form->hide();
        QDialog picker;
        picker.setWindowTitle(QStringLiteral("picker"));
        bool ran = false;
        whileModal(picker, [&] {
            ran = true;
            ASSERT_EQ(QApplication::activeModalWidget(), &picker);
            EXPECT_EQ(registry.show(QStringLiteral("TfrmTestOpened")), form);
            EXPECT_TRUE(form->isVisible());
            EXPECT_NE(form->windowModality(), Qt::NonModal);
            EXPECT_EQ(QApplication::activeModalWidget(), form);

            // Opened again while it is up: still the one modal window over the picker.
            registry.show(QStringLiteral("TfrmTestOpened"));
            EXPECT_EQ(QApplication::activeModalWidget(), form);

            form->close();
            QApplication::processEvents();
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), &picker);
            EXPECT_TRUE(picker.isVisible());
            EXPECT_EQ(form->windowModality(), Qt::NonModal);
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        // From a modeless window it opens modeless.
        registry.show(QStringLiteral("TfrmTestOpened"));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        form->close();
    }
}
