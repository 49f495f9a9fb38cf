/*
 * Runs each account window as a stack-local modal dialog that is destroyed when exec returns, so
 * no state carries between openings.
 */
#include "dialogs/accountdialogs.h"

#include "dialogs/Unit2.h"
#include "dialogs/Unit3.h"
#include "dialogs/Unit4.h"

namespace voltari {

namespace {

template <typename Window> void runFresh()
{
    Window window;
    window.exec();
}

} // namespace

void ShowRegistrationDialog()
{
    runFresh<TForm2>();
}

void ShowRechargeDialog()
{
    runFresh<TForm3>();
}

void ShowPasswordDialog()
{
    runFresh<TForm4>();
}

} // namespace voltari
