// The limit of the start-up benchmark: a minimal Qt Widgets dialog program built in the same
// tree, with the same compiler and flags. It shows a dialog of a few standard widgets and runs
// until it is closed; bench_startup_bench measures it beside PalvaneDlg.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Minimal Dialog");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("A minimal dialog"));
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    dialog.resize(562, 341); // the size of PalvaneDlg's dialog, so both paint as many pixels
    return dialog.exec();
}
