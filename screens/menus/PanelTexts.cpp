/*
 * Holds the wording of two text panels, the game's rules and its credits, as arrays of Spanish
 * paragraphs that are shown in array order. Each array has a count beside it, worked out from the
 * array itself, so a reader loops up to the count and needs no end marker. The rules are plain
 * prose: the 30 and 15 seconds, the five squares and the list of colours are typed in by hand, so
 * a change to those values in the game has to be repeated here.
 */
#include "screens/menus/GenericText.h"

// The rules as the desktop plays them: a click or a key instead of a touch on the screen.
const char* const GenericText::RULE_LINES[] = {
    "Objetivo: Obtener seis estrellas-premio, una de cada tema.",
    "Comienzo del juego: Cada jugador elige una clavija cualquiera, que será la suya durante todo el partido. Si se juega solo contra la computadora, se elige además la dificultad de la misma. Luego, se tirarán automáticamente los dados para seleccionar quién empieza el turno.",
    "Movimiento: El jugador de turno tira el dado haciendo clic o pulsando una tecla y avanzará automáticamente su clavija tantas casillas como ese dado indique. El color de la casilla donde termina la movida indica el tema sobre el que deberá responder: ",
    "1. VERDE: Deportes y Juegos",
    "2. AMARILLO: Naturaleza y Ciencias",
    "3. CELESTE: Historia y Geografía",
    "4. ROSA: Entretenimientos y Espectáculos",
    "5. MARRÓN: Las Artes",
    "6. NARANJA: Cambalache",
    "7. GRIS: Tema libre (el jugador elige el tema).",
    "Respondiendo la pregunta: Cada pregunta poseerá 2 o 3 posibles respuestas, siendo solo una la correcta. Para responder la pregunta, el jugador deberá elegir la respuesta elegida dentro de los 30 segundos de emitida la misma. El que contesta correctamente, avanza automáticamente cinco casillas y sigue contestando, ahora sobre el nuevo tema indicado por el color donde terminó la movida.  Mientras siga contestando correctamente seguirá avanzado. Cuando conteste incorrectamente, o no conteste dentro de los 30 segundos asignados por pregunta, el turno pasará al próximo jugador.",
    "Los premios: Al llegar a una casilla del tablero marcada con una estrella, se responderá seleccionando la respuesta de entre las opciones pero solo podrá hacerse acreedor de la ficha-premio si contesta correctamente la pregunta dentro de los 15 segundos iniciales. Si se responde correctamente en este tiempo, se gana una estrella-premio del color de la casilla; se avanzan cinco lugares y se continúa jugando. Si, por otro lado, se contesta correctamente pasados los 15 segundos iniciales pero dentro de los 30 segundos totales asignados, se avanza cinco casillas, se continuará el turno, pero no se ganará la estrella-premio.",
    "Vuelta completa: Cada vez que el jugador complete una vuelta al tablero, se ganará una estrella-premio a elección.",
    "Robo: Cuando se cae en una casilla ocupada por otro jugador, se responde normalmente seleccionando la posible respuesta correcta de entre las opciones. Si se responde correctamente, el jugador que respondió podrá seleccionar y “robar” una estrella-premio de la clavija del otro jugador, colocándola en la propia. En el caso de que el jugador que haya respondido correctamente ya posea todas las fichas de su contrincante, le “robará” una ficha a elección pero no se la cargará a su clavija. Además, si el jugador que responde está ubicado en una casilla marcada con una estrella, y lo hace correctamente dentro de los 15 segundas iniciales, se hace acreedor de otra estrella-premio aparte de la robada a su contrincante.",
    "Ganador: Gana el primer jugador que consigue reunir todas las estrella-premio de los seis temas del juego.",
};
// The array's whole size divided by the size of one pointer gives the number of paragraphs: with
// 8-byte pointers, 120 / 8 = 15. It has to stand after the array, since sizeof needs the length
// that the initialiser fixes. Keep the comma after each paragraph: two string literals without one
// between them join into a single entry, and the count drops by one without an error.
const unsigned int GenericText::RULE_LINE_COUNT = sizeof(RULE_LINES) / sizeof(RULE_LINES[0]);

// One entry is one paragraph, headings included: "Agradecimientos:" is an entry of its own, and
// the thanks after it belong to it only by their order. Moving a line across that heading changes
// what it appears to say.
const char* const GenericText::CREDIT_LINES[] = {
    "Brivanta y su logotipo son marcas del equipo Brivanta. Todos los derechos reservados.",
    "Las demás marcas y nombres citados en las preguntas pertenecen a sus respectivos dueños y se mencionan solo a modo de referencia.",
    "Desarrollo: equipo Brivanta.",
    "Diseño y programación: equipo Brivanta, sobre su propio motor 2D para el escritorio.",
    "Música: tres temas originales (jazz, rock y chill-out) compuestos para Brivanta.",
    "Basado en un juego de mesa de preguntas y respuestas por categorías, con tablero en anillo y estrellas-premio.",
    "Agradecimientos:",
    "A quienes probaron cada versión y nos contaron qué les costaba.",
    "A quienes revisaron las preguntas y sus respuestas.",
    "A las comunidades de SDL, librsvg y las bibliotecas libres que hacen posible este juego.",
    "A las familias y amigos que jugaron las primeras partidas.",
    "A quienes nos escribieron con ideas y correcciones.",
    "¡Gracias por jugar a Brivanta!",
};
// Counted the same way as the rules, 13 entries at present, so adding or removing a credit needs
// no other edit here.
const unsigned int GenericText::CREDIT_LINE_COUNT = sizeof(CREDIT_LINES) / sizeof(CREDIT_LINES[0]);
