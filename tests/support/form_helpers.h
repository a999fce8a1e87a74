#pragma once

// Helpers for tests that drive forms the way an operator does: answering a modal window from
// inside its exec(), choosing a row of a nomenclature by a field's value, reading what its grid
// shows.

#include "ui/editable_dataset.h"
#include "ui/nomenclature_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QTreeView>
#include <QTest>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace testing_support {

// Runs fn on the next modal dialog, from inside its exec(). A modal window already open when it is
// asked for (the one that will open the next) is not the one answered.
inline void whenModal(std::function<void(QDialog *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    // the opener is passed over only until another window (or none) is the modal one
    auto opener = std::make_shared<QPointer<QWidget>>(QApplication::activeModalWidget());
    QObject::connect(timer, &QTimer::timeout, [timer, fn, opener] {
        QWidget *active = QApplication::activeModalWidget();
        if (!opener->isNull() && active != opener->data())
            opener->clear();
        auto *d = qobject_cast<QDialog *>(active);
        if (d && d != opener->data()) {
            timer->stop();
            timer->deleteLater();
            fn(d);
        }
    });
    timer->start();
}

// Runs fn on the next modal dialog of the kind Form, from inside its exec(); a modal window of
// another kind open meanwhile (the window that opens it) is left alone. Gives up after 60 s.
template <typename Form>
inline void whenModalOf(std::function<void(Form *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, ticks] {
        if (auto *d = qobject_cast<Form *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(d);
        } else if (++*ticks > 6000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window of the awaited kind opened";
        }
    });
    timer->start();
}

// Answers the platform's print dialog as an operator printing to a PDF file would: its own choice
// of output (the PDF printer) and the file's name, then "Print" or cancel.
inline void answerPrintDialog(QDialog *d, const QString &pdf, bool accept = true)
{
    auto *dialog = qobject_cast<QPrintDialog *>(d);
    ASSERT_TRUE(dialog);
    auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
    ASSERT_TRUE(printers);
    const int toFile = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
    ASSERT_GE(toFile, 0);
    printers->setCurrentIndex(toFile);
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    ASSERT_TRUE(file);
    file->setText(pdf);
    accept ? dialog->accept() : dialog->reject();
}

// The text of a PDF file as laid out on its pages.
inline QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

// The first row of the form's dataset whose field reads as value; -1 when none does.
inline int rowOf(ui::NomenclatureForm *f, const QString &field, const QString &value)
{
    const ui::EditableDataset &ds = f->dataset();
    const int c = ds.indexOf(field);
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, c).toString() == value)
            return r;
    return -1;
}

// Makes that row the grid's current row, as a click on it would.
inline void select(ui::NomenclatureForm *f, const QString &field, const QString &value)
{
    const int r = rowOf(f, field, value);
    ASSERT_GE(r, 0) << value.toStdString();
    f->grid()->setCurrentSourceRow(r);
    ASSERT_EQ(f->dataset().current(), r);
}

// Chooses the row whose field holds the value in the picker that opens next, and clicks its Ok.
inline void answerWith(const QString &field, const QString &value)
{
    whenModal([field, value](QDialog *d) {
        auto *picker = qobject_cast<ui::NomenclatureForm *>(d);
        ASSERT_TRUE(picker);
        select(picker, field, value);
        picker->okButton()->click();
    });
}

// The values of a column in the rows the grid shows, in the order shown.
inline QStringList shown(ui::NomenclatureForm *f, const QString &field)
{
    QStringList out;
    const int c = f->dataset().indexOf(field);
    for (int r : f->grid()->engine().rows())
        out << f->dataset().value(r, c).toString();
    return out;
}

// An operator's typing into a cell of the row, through the grid (errors are shown, not raised).
inline bool typeInto(ui::NomenclatureForm *f, const QString &field, const QVariant &value)
{
    const int pos = f->grid()->engine().positionOf(f->dataset().current());
    const QModelIndex cell = f->grid()->model()->indexOfPosition(pos, f->grid()->columnIndex(field));
    return f->grid()->model()->setData(cell, value, Qt::EditRole);
}

// A click on the "..." button of the current row's cell.
inline void clickCellButton(ui::NomenclatureForm *f, const QString &field)
{
    const int pos = f->grid()->engine().positionOf(f->dataset().current());
    const QModelIndex cell = f->grid()->model()->indexOfPosition(pos, f->grid()->columnIndex(field));
    QTreeView *view = f->grid()->view();
    view->scrollTo(cell);
    QApplication::processEvents();
    const QRect r = view->visualRect(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
}

} // namespace testing_support
