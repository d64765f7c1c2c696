import Kelvarion.Pos

// Placeholder until this screen is built: shows its route and arguments.
PlaceholderScreen {
    screenName: "ServerSetupScreen"
}
