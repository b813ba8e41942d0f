/** A modular application, linked with palpix into a runtime image of its own. */
module example.feel {
    requires palpix.haptics;
}
