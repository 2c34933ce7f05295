// Module reflect.
