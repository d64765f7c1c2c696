#!/usr/bin/python3
"""From the table map's drawer to the day closing: the day panel counts the demo's open
invoices, a history card opens "Tagesabschluss Detail", back returns to the main view, which
now shows the stored closing's day (nothing open there). Back on the map and in again, the
screen is on today: a closing of the day is created without a receipt, the success toast and
the new closing's detail show, and back in the main view the history lists it.

Environment: KPOS_APP_BINARY, KELVARION_API_TOKEN, KPOS_PREFS (preferences naming the server),
KPOS_EXPECT_DAY_STATUS (e.g. "5 Rechnungen ohne Abschluss"), KPOS_EXPECT_CARD (the card's
period), KPOS_EXPECT_CREATED (the success toast), KPOS_EXPECT_NEW_CARD (the new closing's
period), optional KPOS_SHOTS_DIR.
"""
import os

import atspi_driver as d


def scenario():
    app = d.App(os.environ["KPOS_APP_BINARY"], ["--prefs", os.environ["KPOS_PREFS"]], {})
    shots = os.environ.get("KPOS_SHOTS_DIR")
    try:
        d.log("login")
        app.type_into("Benutzername", "chef")
        app.type_into("Passwort", "demo1234")
        app.click("Anmelden", ["push button", "button"])
        d.log("staff")
        app.click("Mehmet Yilmaz")
        d.log("drawer")
        app.click("Menü öffnen")
        app.click("Tagesabschluss")
        d.log("day panel")
        app.wait_for(os.environ["KPOS_EXPECT_DAY_STATUS"])
        app.wait_for("Bisherige Abschlüsse")
        if shots:
            d.screenshot(os.path.join(shots, "e2e-closing-main.png"))
        d.log("history card")
        app.click(os.environ["KPOS_EXPECT_CARD"])
        app.wait_for("Tagesabschluss Detail")
        app.wait_for("Bruttoumsatz")
        if shots:
            d.screenshot(os.path.join(shots, "e2e-closing-report.png"))
        d.log("back")
        app.click("Zurück")
        app.wait_gone("Tagesabschluss Detail")
        app.wait_for("Bisherige Abschlüsse")
        # The selected date is now the stored closing's day, whose invoices that closing holds:
        # nothing is open there, so nothing can be closed for it.
        d.log("the stored closing's day")
        app.wait_for("Keine offenen Rechnungen")
        app.wait_for("Keine Rechnungen vorhanden", ["push button", "button"])
        # Back to the map and in again: a new screen starts on today, served from the cache.
        d.log("reopen for today")
        app.click("Zurück")
        app.wait_gone("Bisherige Abschlüsse")
        app.click("Menü öffnen")
        app.click("Tagesabschluss")
        app.wait_for(os.environ["KPOS_EXPECT_DAY_STATUS"])
        d.log("create")
        app.click("Tagesabschluss erstellen", ["push button", "button"])
        app.wait_for("Ohne Bondruck abschließen")
        if shots:
            d.screenshot(os.path.join(shots, "e2e-closing-dialog.png"))
        app.click("Ohne Bondruck abschließen", ["push button", "button"])
        app.wait_for(os.environ["KPOS_EXPECT_CREATED"])
        app.wait_for("Tagesabschluss Detail")
        app.wait_gone("Ohne Bondruck abschließen")
        if shots:
            d.screenshot(os.path.join(shots, "e2e-closing-created.png"))
        d.log("new closing in the history")
        app.click("Zurück")
        app.wait_gone("Tagesabschluss Detail")
        app.wait_for(os.environ["KPOS_EXPECT_NEW_CARD"])
        app.wait_for("Keine Rechnungen vorhanden")
    except BaseException:
        app.stop(quietly=True)
        raise
    d.log("closing the window")
    app.stop()


if __name__ == "__main__":
    d.run(scenario)
