package palpix.haptics;

/**
 * The shapes the workspace can show and render, for {@link HapticDevice#change(Shape, int)}. Each
 * knows the word of the "change" command that selects it: the sphere's is "circle", the word the
 * library acts on ({@code send("change", "sphere", id)} is taken and ignored, like any other
 * word).
 */
public enum Shape {
    /** The sphere, whose outline in the window is a circle: "change" "circle". */
    SPHERE(Words.SHAPE_CIRCLE),
    /** The square, a flat plate facing the user: "change" "square". */
    SQUARE(Words.SHAPE_SQUARE);

    /** The command word that selects each shape, the argument of "change". */
    private final String word;

    Shape(String word) {
        this.word = word;
    }

    /**
     * The argument of "change" that selects this shape.
     *
     * @return "circle" for the sphere, "square" for the square
     */
    public String word() {
        return word;
    }
}
