/*
 * Describes a theme as a plain value and offers QML a singleton that hands out the light and the
 * dark one. QML takes a whole palette, by property or through `themeFor`, and reads the roles from
 * it. Nothing here signals a change, so a view follows a switch of mode only by taking the other
 * palette.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The values of one theme, by role. Views read them from AppTheme; the window applies the colour
// roles to the Material style and the shared widgets apply the shapes.
struct ThemePalette {
    // A gadget lets QML read these properties from a copied value, with no QObject behind it. A
    // new role needs its member, its property line and, if it is a colour, a value in both theme
    // builders.
    Q_GADGET
    QML_VALUE_TYPE(themePalette)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(QColor cardBorder MEMBER cardBorder CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER fieldFill CONSTANT)
    Q_PROPERTY(QColor fieldBorder MEMBER fieldBorder CONSTANT)
    Q_PROPERTY(QColor menuColor MEMBER menuColor CONSTANT)
    Q_PROPERTY(QColor dialogColor MEMBER dialogColor CONSTANT)
    Q_PROPERTY(QColor snackBarColor MEMBER snackBarColor CONSTANT)
    Q_PROPERTY(QColor snackBarText MEMBER snackBarText CONSTANT)
    Q_PROPERTY(int buttonMinSize MEMBER buttonMinSize CONSTANT)
    Q_PROPERTY(int buttonPaddingH MEMBER buttonPaddingH CONSTANT)
    Q_PROPERTY(int buttonPaddingV MEMBER buttonPaddingV CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int fieldPadding MEMBER fieldPadding CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(int listPaddingH MEMBER listPaddingH CONSTANT)
    Q_PROPERTY(int listPaddingV MEMBER listPaddingV CONSTANT)
    Q_PROPERTY(int menuRadius MEMBER menuRadius CONSTANT)
    Q_PROPERTY(int menuElevation MEMBER menuElevation CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(int dialogElevation MEMBER dialogElevation CONSTANT)
    Q_PROPERTY(int snackBarRadius MEMBER snackBarRadius CONSTANT)
    Q_PROPERTY(int snackBarElevation MEMBER snackBarElevation CONSTANT)
    Q_PROPERTY(int snackBarTextSize MEMBER snackBarTextSize CONSTANT)
public:
    // Has to agree with the builder that fills the palette: only the dark one sets it to true.
    bool dark = false;
    // The colours have no default of their own: a QColor made without a value is invalid, so each
    // builder must set every one of them.
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    // `pageBackground` is kept apart from `background` because the two are equal in the light
    // theme but differ in the dark one.
    QColor surface, onSurface, background, onBackground, pageBackground, divider;
    QColor cardColor, cardBorder, fieldFill, fieldBorder, menuColor, dialogColor;
    QColor snackBarColor, snackBarText;
    // Neither builder overrides these numbers, so a change here reaches both themes at once.
    int buttonMinSize = 48, buttonPaddingH = 24, buttonPaddingV = 16, buttonRadius = 12;
    int cardRadius = 12, fieldPadding = 16, fieldRadius = 12, listPaddingH = 16, listPaddingV = 4;
    int menuRadius = 12, menuElevation = 4, dialogRadius = 16, dialogElevation = 8;
    int snackBarRadius = 10, snackBarElevation = 4, snackBarTextSize = 14;
};

// The app's two themes. Their values never change; the window picks one by the system's mode.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemePalette lightTheme READ lightTheme CONSTANT)
    Q_PROPERTY(ThemePalette darkTheme READ darkTheme CONSTANT)
public:
    using QObject::QObject;
    static ThemePalette lightTheme();
    static ThemePalette darkTheme();
    // A binding that passes the mode as `dark` is evaluated again when that mode changes, which is
    // how it gets the other palette.
    Q_INVOKABLE ThemePalette themeFor(bool dark) const { return dark ? darkTheme() : lightTheme(); }
};
