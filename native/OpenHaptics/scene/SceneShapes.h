// The XY scene's two shapes and their colour, as they are drawn: the one place that the
// scene, the tests' and benchmarks' window and palpix-plot (tools/plot, whose build reads
// the sizes from here) take them from.
#pragma once

#include <GL/glut.h>

namespace palpix {

constexpr GLdouble kSphereRadius = 0.5; // [view units], centred on the origin
constexpr GLint kSphereSlices = 64;
constexpr GLint kSphereStacks = 64;
constexpr GLfloat kSquareHalfSide = 0.5f; // [view units], centred on the origin in z = 0

// Amber: red 1, green 200/255, blue 0.
constexpr GLfloat kAmberRed = 1.0f;
constexpr GLfloat kAmberGreen = 200 / 255.f;
constexpr GLfloat kAmberBlue = 0.0f;

inline void drawSphere() { glutSolidSphere(kSphereRadius, kSphereSlices, kSphereStacks); }

inline void drawSquare() {
    glBegin(GL_POLYGON); // counter-clockwise seen from +z: its front faces the viewer
    glVertex3f(-kSquareHalfSide, -kSquareHalfSide, 0.0f);
    glVertex3f(kSquareHalfSide, -kSquareHalfSide, 0.0f);
    glVertex3f(kSquareHalfSide, kSquareHalfSide, 0.0f);
    glVertex3f(-kSquareHalfSide, kSquareHalfSide, 0.0f);
    glEnd();
}

} // namespace palpix
